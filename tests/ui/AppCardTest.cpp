/*
 * Checks the overview card on its own, without the shell around it. Snapshots are built by hand
 * and turned into Metrics, which the card reads for its figures. Hover and tooltip events are sent
 * straight to the widget, so the tests need no real pointer, but they do need the event loop to
 * run for the animation.
 */
#include "ui/overview/AppCard.h"
#include "present/Metrics.h"
#include "support/ScopedLang.h"
#include "ui/UiData.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace ui_data;

TEST(AppCard, FiguresAndTheLineUnderTheTitle) {
    const ScopedLang lang(AppLang::en);
    AppData ios = app("123", "Sky", AppStatus::pending);
    ios.app.platform = StorePlatform::ios;
    // The subtitle of an iOS app is expected to be this id, not the "123" the app is listed under.
    ios.app.bundleId = "com.acme.sky";
    AppData released = withInstalls(app("com.acme.notes", "Notes"), {{1, 1234}});
    released.releases = SharedList<TrackRelease>({{"production", "completed", "1.4.0", {"42"}}});
    // The 7 installs at 90 fall outside the 28-day range, so this app shows "0", while the first
    // app, given no install data at all, shows a dash. The order here fixes the indexes used
    // below.
    Snapshot s = snapshotOf({ios, withInstalls(app("com.acme.old", "Old"), {{90, 7}}), released});
    earn(s, "com.acme.notes", 12.5);
    const auto m = std::make_shared<const Metrics>(s, Range::d28);

    EXPECT_EQ(AppCard::subtitle(s.apps[0], *m), "com.acme.sky");
    EXPECT_EQ(AppCard::subtitle(s.apps[1], *m), "com.acme.old");
    EXPECT_EQ(AppCard::subtitle(s.apps[2], *m), "v1.4.0");

    struct Expect {
        int app;
        QString revenue, installs, crash, rating;
        QColor revenueColor;
    };
    // Revenue is green only where there is some: 12.5 becomes "$12.50", and a missing figure is a
    // grey dash.
    for (const Expect& e :
         {Expect{0, "—", "—", "—", "—", Theme::grey}, Expect{1, "—", "0", "—", "—", Theme::grey},
          Expect{2, "$12.50", "1,234", "—", "—", Theme::green}}) {
        AppCard card(s.apps[static_cast<std::size_t>(e.app)], m);
        const auto stats = card.stats();
        EXPECT_EQ(stats[0].label, "Revenue");
        EXPECT_EQ(stats[0].value, e.revenue) << e.app;
        EXPECT_EQ(stats[0].color, e.revenueColor) << e.app;
        EXPECT_EQ(stats[1].value, e.installs) << e.app;
        EXPECT_EQ(stats[2].value, e.crash) << e.app;
        EXPECT_EQ(stats[3].value, e.rating) << e.app;
    }
}

TEST(AppCard, HoverLiftsTheCardAndLeavingReturnsItExactlyToRest) {
    const Snapshot s = snapshotOf({app("a", "Alpha")});
    QWidget parent;
    parent.resize(600, 400);
    // Declared after its parent, so it is destroyed first and the parent does not delete it a
    // second time.
    AppCard card(s.apps[0], std::make_shared<const Metrics>(s, Range::d28), &parent);
    const QRect rest(20, 40, 300, AppCard::kHeight);
    card.setRestGeometry(rest);
    parent.show();
    // Waits for the animation to reach `progress`, with room for a slow machine.
    auto settle = [&card](double progress) {
        QElapsedTimer t;
        t.start();
        // Comparing doubles exactly works because the animation is expected to end on precisely 0
        // or 1. If it does not get there, the loop gives up after 20 times its normal length and
        // the checks that follow fail.
        while (card.hoverProgress() != progress && t.elapsed() < 20 * AppCard::kHoverMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    };

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(30, 50));
    QApplication::sendEvent(&card, &enter);
    settle(1.0);
    EXPECT_DOUBLE_EQ(card.hoverProgress(), 1.0);
    // Lifted by two pixels: the top goes from 40 to 38, and the size stays the same.
    EXPECT_EQ(card.geometry(), rest.translated(0, -2));
    EXPECT_TRUE(card.graphicsEffect());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    settle(0.0);
    EXPECT_DOUBLE_EQ(card.hoverProgress(), 0.0);
    EXPECT_EQ(card.geometry(), rest);
    // The effect has to be gone at rest, not merely invisible.
    EXPECT_FALSE(card.graphicsEffect());
}

TEST(AppCard, TheBadgeNamesItsStore) {
    // Store names are expected unchanged in Turkish too.
    const ScopedLang lang(AppLang::tr);
    AppData ios = app("123", "Sky");
    ios.app.platform = StorePlatform::ios;
    Snapshot s = snapshotOf({app("com.acme.notes", "Notes"), ios});
    const auto m = std::make_shared<const Metrics>(s, Range::d28);
    for (const auto& [index, name] : {std::pair{0, "Google Play"}, std::pair{1, "App Store"}}) {
        AppCard card(s.apps[static_cast<std::size_t>(index)], m);
        card.resize(320, 300);
        card.show();
        // Over the badge, which sits on the icon's lower right corner, below the store graphic.
        QPoint badge;
        // Tries each point of the left third, row by row, until the tooltip gives the store's
        // name. At a width of 320, x runs from 0 to 105. A null point means not found, so the
        // search relies on the badge not covering (0, 0).
        for (int y = 0; y < card.height() && badge.isNull(); ++y)
            for (int x = 0; x < card.width() / 3 && badge.isNull(); ++x) {
                QHelpEvent probe(QEvent::ToolTip, QPoint(x, y), card.mapToGlobal(QPoint(x, y)));
                QApplication::sendEvent(&card, &probe);
                if (QToolTip::text() == name) badge = {x, y};
            }
        EXPECT_FALSE(badge.isNull()) << name;
        // The two names differ, so a tooltip still on its way out cannot be taken for the next
        // card's.
        QToolTip::hideText();
    }
}
