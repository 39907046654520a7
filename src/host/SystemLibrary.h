#pragma once

#include <windows.h>

// A function of a library that Windows ships, loaded from the system folder only: never from the folder of
// the executable (a Downloads folder, say) or the current folder. None when the library or function is
// missing, as on older Windows. The library stays loaded.
void* systemFunction(const wchar_t* library, const char* function);

template <typename Fn> Fn systemFunction(const wchar_t* library, const char* function) {
    return reinterpret_cast<Fn>(systemFunction(library, function));
}
