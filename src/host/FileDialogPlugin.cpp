#include "host/Plugins.h"
#include "host/Utf16.h"

#include <shobjidl.h>

#include <cstring>
#include <string>

namespace {
// Releases a COM interface when it goes out of scope.
template <typename T> struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

// Shows the dialog over the active window and copies the chosen path into `path`.
int runDialog(IFileDialog* dialog, char* path, size_t capacity) {
    if (FAILED(dialog->Show(GetActiveWindow()))) return 0;
    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(&item.p))) return 0;
    wchar_t* chosen = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &chosen))) return 0;
    const std::string utf8 = utf8FromUtf16(chosen);
    CoTaskMemFree(chosen);
    if (utf8.empty() || utf8.size() >= capacity) return 0;
    std::memcpy(path, utf8.c_str(), utf8.size() + 1);
    return 1;
}

int openFile(const char* title, const char* pattern, char* path, size_t capacity) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(
            CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.p))))
        return 0;
    dialog->SetTitle(utf16FromUtf8(title).c_str());
    const std::wstring filter = pattern ? utf16FromUtf8(pattern) : std::wstring();
    if (!filter.empty()) {
        const COMDLG_FILTERSPEC spec{filter.c_str(), filter.c_str()};
        dialog->SetFileTypes(1, &spec);
    }
    return runDialog(dialog.p, path, capacity);
}

int saveFile(const char* title, const char* suggestedName, char* path, size_t capacity) {
    ComRef<IFileSaveDialog> dialog;
    if (FAILED(
            CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog.p))))
        return 0;
    dialog->SetTitle(utf16FromUtf8(title).c_str());
    if (suggestedName) dialog->SetFileName(utf16FromUtf8(suggestedName).c_str());
    return runDialog(dialog.p, path, capacity);
}

const TallymereFileDialogs kFileDialogs{openFile, saveFile};
} // namespace

void registerFileDialogPlugin(TallymereRegistrar* registrar) {
    if (registrar) registrar->provide(registrar, &kFileDialogs);
}
