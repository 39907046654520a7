#include "net/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

TEST(SingleInstance, ALaterStartRaisesTheRunningCopyAndStandsDown) {
    const QString key = QUuid::createUuid().toString();
    auto first = std::make_unique<SingleInstance>(key);
    ASSERT_TRUE(first->claim());
    int activations = 0;
    QObject::connect(first.get(), &SingleInstance::activated, [&activations] { ++activations; });

    SingleInstance second(key);
    EXPECT_FALSE(second.claim());
    QElapsedTimer waited;
    waited.start();
    while (activations == 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(activations, 1);

    // Another data folder is another copy.
    EXPECT_TRUE(SingleInstance(QUuid::createUuid().toString()).claim());

    // Once the first is gone, the next start runs.
    first.reset();
    EXPECT_TRUE(SingleInstance(key).claim());
}
