#include "platform/TextScale.h"

#include <QApplication>

namespace {
const char* const kFactor = "QT_SCALE_FACTOR";
} // namespace

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    const bool userScaled =
        qEnvironmentVariableIsSet(kFactor) || qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
    const double factor = userScaled ? 1 : desktopTextScale();
    if (factor != 1) qputenv(kFactor, QByteArray::number(factor));
    auto app = std::make_unique<QApplication>(argc, argv);
    // Qt reads it while the application is made, and never again.
    if (factor != 1) qunsetenv(kFactor);
    return app;
}
