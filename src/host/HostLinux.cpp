// The Linux host: loads the application module from the data folder beside it and starts it.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    dir = dir.substr(0, dir.rfind('/') + 1);
    const std::string module = dir + "data/libapp.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Tallymere: cannot load %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "tallymere_main"));
    if (!entry) {
        std::fprintf(stderr, "Tallymere: %s has no entry point\n", module.c_str());
        return 1;
    }
    return entry(argc, argv);
}
