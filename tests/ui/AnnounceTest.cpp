/*
 * Shows messages in a real window and checks what a screen reader is told about them. The reader
 * is started before the window exists, then each case raises one message, waits for the reader to
 * settle, compares what was heard and clears it for the next case. Both places that show messages
 * share one window and one reader.
 */
#include "ui/ScreenReader.h"
#include "ui/shell/MessageBanner.h"
#include "ui/widgets/FootMessage.h"

#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Messages that come without the focus moving, heard as a screen reader hears them: over AT-SPI, from Qt's
// own bridge on a real display.
namespace {
constexpr int kWaitMs = 60000;

std::string describe(const std::vector<ScreenReader::Heard>& heard) {
    std::string text;
    for (const auto& h : heard)
        text += "\n  role " + std::to_string(h.role) + ": " + h.name.toStdString();
    return text.empty() ? " nothing" : text;
}
} // namespace

TEST(Announce, AScreenReaderHearsEachNewMessageOnceAsANotification) {
    ScreenReader reader;
    const QString failed = reader.start(kWaitMs);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* banner = new MessageBanner(&window);
    column->addWidget(banner);
    column->addStretch();
    auto* foot = new FootMessage(&window);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(reader.settle(kWaitMs));
    // Drops what was heard while the window opened, so the first case counts only its own message.
    reader.forget();

    // The second of each comes while the first is still shown.
    const auto inBanner = [&](const QString& text) { banner->showMessage(text.toStdString()); };
    // Shown for 600,000 ms, so the first foot message does not run out before the second replaces
    // it.
    const auto atFoot = [&](const QString& text) { foot->showText(text, 10 * kWaitMs); };
    struct Case {
        std::function<void(const QString&)> show;
        QString text;
    };
    const Case cases[] = {
        {inBanner, QStringLiteral("Play Console could not be reached: connection refused.")},
        {inBanner, QStringLiteral("App Store Connect refused the key (401).")},
        {atFoot, QStringLiteral("Saved: /home/dev/Tallymere/apps.csv")},
        {atFoot, QStringLiteral("Reply published.")},
    };
    for (const Case& c : cases) {
        c.show(c.text);
        ASSERT_TRUE(reader.settle(kWaitMs)) << c.text.toStdString();
        const ScreenReader::Heard expected{ScreenReader::kNotification, c.text};
        // Role and text must both match, and exactly once: 0 means the message was missed, 2 that
        // it was repeated.
        EXPECT_EQ(std::count(reader.heard().begin(), reader.heard().end(), expected), 1)
            << c.text.toStdString() << ", heard:" << describe(reader.heard());
        reader.forget();
    }
}
