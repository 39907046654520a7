#include "host/SystemLibrary.h"

void* systemFunction(const wchar_t* library, const char* function) {
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<void*>(GetProcAddress(module, function)) : nullptr;
}
