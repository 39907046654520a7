#include "core/Errors.h"
#include "notify/Toast.h"

#include <windows.h>

#include <inspectable.h>
#include <roapi.h>
#include <shobjidl.h>
#include <winstring.h>

#include <cstdio>
#include <string_view>

#ifdef _MSC_VER
#pragma comment(lib, "runtimeobject")
#pragma comment(lib, "shell32")
#pragma comment(lib, "advapi32")
#endif

namespace {
constexpr std::wstring_view kAumid = L"com.quillmoor.tallymere";
constexpr std::wstring_view kActivator = L"{3b9e4c71-8d2a-4f56-b0c3-7a1e9d5f2c48}";
constexpr std::wstring_view kDisplayName = L"Tallymere";
constexpr std::wstring_view kScheme = L"tallymere";

// The WinRT interfaces a toast needs, declared here because MinGW's headers lack them. Only the leading
// methods that are called are listed; the order is the ABI's.
struct IToastNotification : IInspectable {};

struct IToastNotification2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Tag(HSTRING value) = 0;
};

struct IToastNotificationFactory : IInspectable {
    // `content` is an IXmlDocument.
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IInspectable* content,
                                                              IToastNotification** out) = 0;
};

struct IToastNotifier : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;
};

struct IToastNotificationManagerStatics : IInspectable {
    // Not called, but its slot must stay. IInspectable takes vtable indexes 0 to 5, so this is 6
    // and CreateToastNotifierWithId is 7; without this line the call below would land on the wrong
    // method.
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING appId, IToastNotifier** out) = 0;
};

struct IXmlDocumentIO : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};

// Each id must belong to the interface whose Com receives the result: outVoid casts the type away,
// so the compiler cannot notice a mismatched pair.
constexpr GUID kIidToastNotificationManagerStatics = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
constexpr GUID kIidToastNotificationFactory = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
constexpr GUID kIidToastNotification2 = {
    0x9dfb9fd1, 0x143a, 0x490e, {0x90, 0xbf, 0xb9, 0xfb, 0xa7, 0x13, 0x2d, 0xe7}};
constexpr GUID kIidXmlDocument = {
    0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
constexpr GUID kIidXmlDocumentIO = {
    0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};

// An interface pointer released when it goes out of scope.
template <class T> class Com {
public:
    Com() = default;
    // A copy would hold the same pointer without an AddRef, and the two destructors would release
    // it twice.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Gives the callee the raw slot to fill and does not release a pointer already there, so it is
    // meant for a Com that is still empty.
    T** out() { return &p_; }
    void** outVoid() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

// A WinRT string released when it goes out of scope.
class HString {
public:
    explicit HString(std::wstring_view s) {
        // WindowsCreateString copies the characters, so the view may come from a temporary. On
        // failure the handle stays null, which WinRT reads as the empty string.
        if (FAILED(WindowsCreateString(s.data(), static_cast<UINT32>(s.size()), &h_))) h_ = nullptr;
    }
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    ~HString() {
        if (h_) WindowsDeleteString(h_);
    }
    HSTRING get() const { return h_; }

private:
    HSTRING h_ = nullptr;
};

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar reports a length of 0 as an error, so empty text is answered before the
    // call.
    if (utf8.empty()) return {};
    // The first call only measures, the second fills. With an explicit length no terminator is
    // counted: the two UTF-8 bytes of "é" give n = 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Alert texts hold store reviews written by anyone; they must stay text inside the toast's XML.
std::wstring xmlEscaped(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (const wchar_t c : s) {
        // One pass into a new string, so the ampersand of an entity just written is not escaped
        // again. The double quote matters for the launch attribute, which it would otherwise end.
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool setValue(HKEY root, const std::wstring& key, const wchar_t* name, std::wstring_view value) {
    HKEY k = nullptr;
    // Opens the key when it exists and creates it otherwise, so registering again at the next
    // start just overwrites the same values.
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::wstring text(value);
    // The size of a REG_SZ is in bytes and includes the terminator: a name of 9 characters is
    // stored as (9 + 1) * 2 = 20 bytes.
    const LSTATUS set = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return set == ERROR_SUCCESS;
}

[[noreturn]] void fail(const char* what, HRESULT hr) {
    char code[16];
    // Eight hex digits, the prefix and the terminator take 11 of the 16 characters, for example
    // 0x80070005.
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    throw AppError(std::string(what) + " failed: HRESULT " + code);
}

void check(const char* what, HRESULT hr) {
    if (FAILED(hr)) fail(what, hr);
}

// Fills `out` or throws AppError. The manager is needed only to create the notifier and is
// released on return.
void notifier(Com<IToastNotifier>& out) {
    const HString managerClass(L"Windows.UI.Notifications.ToastNotificationManager");
    Com<IToastNotificationManagerStatics> manager;
    check("ToastNotificationManager",
          RoGetActivationFactory(managerClass.get(), kIidToastNotificationManagerStatics, manager.outVoid()));
    const HString aumid(kAumid);
    check("CreateToastNotifierWithId", manager->CreateToastNotifierWithId(aumid.get(), out.out()));
}
} // namespace

// Returns an empty text on success, otherwise the reason, and stops at the first step that fails.
std::string toast::registerApp() {
    // No class is served for the activator: a toast's click is a tallymere: link, which starts the program
    // (registerLaunchScheme), and a copy already running takes it over from that start.
    const std::wstring appKey = L"Software\\Classes\\AppUserModelId\\" + std::wstring(kAumid);
    if (!setValue(HKEY_CURRENT_USER, appKey, L"DisplayName", kDisplayName) ||
        !setValue(HKEY_CURRENT_USER, appKey, L"CustomActivator", kActivator))
        return "the app's user model id could not be registered";
    // The process must carry the same id as the registry key above and the notifier below; that id
    // is what ties a toast to the display name.
    if (FAILED(SetCurrentProcessExplicitAppUserModelID(std::wstring(kAumid).c_str())))
        return "SetCurrentProcessExplicitAppUserModelID failed";
    // Once for the run, on the UI thread that later shows the toasts. That thread usually has COM already;
    // another apartment kind there still lets WinRT work.
    const HRESULT init = RoInitialize(RO_INIT_SINGLETHREADED);
    // S_FALSE, the answer for a thread already initialised in the same way, counts as success
    // here.
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return "RoInitialize failed";
    // A trial whose result is dropped: a system that cannot give a notifier is reported now rather
    // than at the first alert.
    Com<IToastNotifier> found;
    try {
        notifier(found);
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

std::string toast::registerLaunchScheme() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (n == 0) return "GetModuleFileNameW failed";
        if (n < program.size()) {
            program.resize(n);
            break;
        }
        if (program.size() >= 32768) return "the program's path is too long";
        program.resize(program.size() * 2);
    }
    // The link arrives as one argument; its content is checked by the module as any argument is.
    const std::wstring key = L"Software\\Classes\\" + std::wstring(kScheme);
    if (!setValue(HKEY_CURRENT_USER, key, nullptr, L"URL:Tallymere") ||
        !setValue(HKEY_CURRENT_USER, key, L"URL Protocol", L"") ||
        !setValue(HKEY_CURRENT_USER, key + L"\\shell\\open\\command", nullptr,
                  L"\"" + program + L"\" \"%1\""))
        return "the tallymere: links could not be registered";
    return {};
}

void toast::show(std::uint32_t id, const std::string& title, const std::string& body,
                 const std::string& launch) {
    // A protocol activation reaches the program whether it still runs or not; a foreground one would need
    // the COM server that an unpackaged program has not.
    const std::wstring xml = L"<toast activationType=\"protocol\" launch=\"" + xmlEscaped(wide(launch)) +
                             L"\"><visual><binding template=\"ToastGeneric\"><text>" +
                             xmlEscaped(wide(title)) + L"</text><text>" + xmlEscaped(wide(body)) +
                             L"</text></binding></visual></toast>";
    Com<IToastNotifier> target;
    notifier(target);

    const HString documentClass(L"Windows.Data.Xml.Dom.XmlDocument");
    Com<IInspectable> document;
    check("XmlDocument", RoActivateInstance(documentClass.get(), document.out()));
    Com<IXmlDocumentIO> io;
    check("IXmlDocumentIO", document->QueryInterface(kIidXmlDocumentIO, io.outVoid()));
    const HString content(xml);
    check("LoadXml", io->LoadXml(content.get()));
    Com<IInspectable> asDocument;
    check("IXmlDocument", document->QueryInterface(kIidXmlDocument, asDocument.outVoid()));

    const HString toastClass(L"Windows.UI.Notifications.ToastNotification");
    Com<IToastNotificationFactory> factory;
    check("ToastNotification",
          RoGetActivationFactory(toastClass.get(), kIidToastNotificationFactory, factory.outVoid()));
    Com<IToastNotification> toast;
    check("CreateToastNotification", factory->CreateToastNotification(asDocument.get(), toast.out()));
    // The tag is the notification's id, so a later toast with the same id would replace it.
    Com<IToastNotification2> tagged;
    check("IToastNotification2", toast->QueryInterface(kIidToastNotification2, tagged.outVoid()));
    const HString tag(std::to_wstring(id));
    check("put_Tag", tagged->put_Tag(tag.get()));
    check("Show", target->Show(toast.get()));
}
