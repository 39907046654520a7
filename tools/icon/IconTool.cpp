// Renders the logo for the platforms: the Windows executable's icon, or the Linux desktop's hicolor icons.
#include "icon/HicolorIcons.h"
#include "icon/WindowsIcon.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bool ok = false;
    if (argc == 2)
        ok = writeWindowsIcon(QString::fromLocal8Bit(argv[1]));
    else if (argc == 4 && std::strcmp(argv[1], "--hicolor") == 0)
        ok = writeHicolorIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    else {
        std::fprintf(stderr, "usage: %s <output.ico> | --hicolor <dir> <icon name>\n", argv[0]);
        return 2;
    }
    if (!ok) std::fprintf(stderr, "%s: cannot write the icons\n", argv[0]);
    return ok ? 0 : 1;
}
