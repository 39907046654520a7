#include "host/Plugins.h"
#include "host/Utf16.h"

#include <shellapi.h>

namespace {
int openUrl(const char* url) {
    const std::wstring address = utf16FromUtf8(url);
    // Only web addresses: anything else would start a program or open a file.
    if (address.rfind(L"https://", 0) != 0 && address.rfind(L"http://", 0) != 0) return 0;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32 ? 1 : 0;
}

const TallymereUrlOpener kUrlOpener{openUrl};
} // namespace

void registerUrlOpenerPlugin(TallymereRegistrar* registrar) {
    if (registrar) registrar->provide(registrar, &kUrlOpener);
}
