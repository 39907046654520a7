#include <gtest/gtest.h>

#include <QtGlobal>

#ifdef TESTS_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // A zone with daylight saving time, so local times are tested across its changes.
    qputenv("TZ", "Europe/Berlin");
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
