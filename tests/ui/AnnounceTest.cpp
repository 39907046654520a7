/*
 * Shows messages in real widgets and checks what a screen reader heard of them. One reader serves
 * both tests, so a test first lets its own window settle and forgets what that caused. Then it
 * repeats one round per message: trigger, settle, count exact matches, forget. The count has to be
 * one, which fails a message that stays silent as well as one said twice.
 */
#include "ui/ScreenReader.h"
#include "ui/StateController.h"
#include "ui/reviews/ReviewList.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/reviews/ReviewViews.h"
#include "ui/shell/MessageBanner.h"
#include "ui/widgets/FootMessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Messages that come without the focus moving, heard as a screen reader hears them: over AT-SPI, from Qt's
// own bridge on a real display.
namespace {
// A limit for the waits, not a pause. The foot message's display time is a multiple of it, so
// raising it keeps that message on screen long enough too.
constexpr int kWaitMs = 60000;

// Fits behind "heard:" in a failure: an empty list reads "heard: nothing", otherwise each entry
// starts on its own line.
std::string describe(const std::vector<ScreenReader::Heard>& heard) {
    std::string text;
    for (const auto& h : heard)
        text += "\n  role " + std::to_string(h.role) + ": " + h.name.toStdString();
    return text.empty() ? " nothing" : text;
}

// One reader for the whole program: the accessibility bus it joins is started once per process.
ScreenReader& listening() {
    // The initializer runs on the first call, so a failed start is reported in whichever test
    // comes first; later calls get the same reader. It is never deleted, so no destructor runs at
    // exit.
    static ScreenReader* reader = [] {
        auto* r = new ScreenReader;
        const QString failed = r->start(kWaitMs);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return r;
    }();
    return *reader;
}
} // namespace

TEST(Announce, AScreenReaderHearsEachNewMessageOnceAsANotification) {
    ScreenReader& reader = listening();

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* banner = new MessageBanner(&window);
    column->addWidget(banner);
    column->addStretch();
    auto* foot = new FootMessage(&window);
    window.resize(900, 600);
    window.show();
    // Whatever showing the window caused must have arrived before forget(), or it would be counted
    // with the first message.
    ASSERT_TRUE(reader.settle(kWaitMs));
    reader.forget();

    // The second of each comes while the first is still shown.
    const auto inBanner = [&](const QString& text) { banner->showMessage(text.toStdString()); };
    // Ten times the wait limit, 600000 ms, so the first foot text has not expired when the second
    // replaces it.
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
        // Role and text must both match. Other things heard in the round do not fail the test but
        // are listed when it does.
        EXPECT_EQ(std::count(reader.heard().begin(), reader.heard().end(), expected), 1)
            << c.text.toStdString() << ", heard:" << describe(reader.heard());
        reader.forget();
    }
}

TEST(Announce, AScreenReaderHearsHowManyReviewsTheSearchFound) {
    ScreenReader& reader = listening();

    Snapshot snapshot;
    AppData app;
    app.app.packageName = "com.example.notes";
    std::vector<Review> reviews;
    // "guzel" has to find the first two despite accents and capitals, "guzel ama" just the second,
    // "zebra" none: plural, singular and empty wording.
    for (const char* text : {"Çok güzel, teşekkürler", "Güzel ama yavaş", "Crashes on start"}) {
        ReviewFields r;
        r.id = text;
        r.text = text;
        reviews.push_back(r);
    }
    app.reviews = std::move(reviews);
    snapshot.apps = std::vector<AppData>{app};
    const auto metrics = std::make_shared<const Metrics>(snapshot, Range::d28);
    StateController controller;
    ReviewViews views;
    ReviewList list(controller, views, "com.example.notes", false, ReviewFilter{});
    list.resize(900, 600);
    // The app pointer leads into the snapshot held by metrics, not into the local one above.
    list.show(metrics, {&metrics->snapshot().apps[0]});
    list.QWidget::show();
    ASSERT_TRUE(reader.settle(kWaitMs));
    reader.forget();

    for (const auto& [query, said] :
         {std::pair("guzel", "2 reviews found"), std::pair("guzel ama", "1 review found"),
          std::pair("zebra", "No matching reviews")}) {
        list.searchField()->setText(QString::fromUtf8(query));
        QElapsedTimer clock;
        clock.start();
        // The search finishes through the event loop. On a timeout the loop simply ends and the
        // checks below decide.
        while (list.model().searching() && clock.elapsed() < kWaitMs)
            QApplication::processEvents();
        ASSERT_TRUE(reader.settle(kWaitMs)) << query;
        const ScreenReader::Heard expected{ScreenReader::kNotification, QString::fromUtf8(said)};
        EXPECT_EQ(std::count(reader.heard().begin(), reader.heard().end(), expected), 1)
            << query << ", heard:" << describe(reader.heard());
        reader.forget();
    }
}
