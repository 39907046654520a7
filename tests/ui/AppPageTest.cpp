/*
 * Drives one app's page through a real shell and checks what a user would see there. The fixture's
 * open() selects an app by package name, lets pending events run and hands back the page; the
 * tests then find widgets by object name and read their text, state or geometry. Later snapshots
 * go in through the controller, again followed by a turn of the event loop, before anything is
 * compared. The plain TEST cases need no shell: they call static functions that build addresses,
 * texts and card layouts. Widget references belong to the shell and hold while the same app stays
 * open.
 */
#include "ui/app/AppPage.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/ShellFixture.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/app/InstallsTab.h"
#include "ui/app/IssueTile.h"
#include "ui/app/ReplyDialog.h"
#include "ui/app/ReviewSummary.h"
#include "ui/app/ReviewsTab.h"
#include "ui/app/SampleReportDialog.h"
#include "ui/app/StabilityTab.h"
#include "ui/app/StatusStrip.h"
#include "ui/reviews/ReviewCard.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/shell/Shell.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppLinks.h"
#include "ui/widgets/DayLineChart.h"
#include "ui/widgets/FilterChip.h"
#include "ui/widgets/ShareBar.h"
#include "ui/widgets/StatusChip.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ui_data;

namespace {
// The hours are widened to 64 bits before the first multiplication. One hour is already
// 3,600,000,000 microseconds, more than a 32-bit int holds, and one test goes back 9,600 hours.
DateTime hoursAgo(int h) {
    return DateTime::now().addMicros(-std::int64_t(h) * 3600 * 1'000'000);
}

// The text is made from the id, so review "i" reads "Text of i", which the spoken form relies on.
// It uses r.id because the parameter has been moved from by then. Reviews are one hour old and
// unanswered unless told otherwise.
Review review(std::string id, int stars, std::optional<std::string> reply = std::nullopt, int ageHours = 1) {
    ReviewFields r;
    r.id = std::move(id);
    r.author = "Ayşe";
    r.stars = stars;
    r.text = "Text of " + r.id;
    r.time = hoursAgo(ageHours);
    r.reply = std::move(reply);
    return r;
}

// Takes the app by value and gives the changed copy back, so calls can be nested around app() and
// one list of reviews can serve several apps.
AppData withReviews(AppData a, std::vector<Review> reviews) {
    a.reviews = SharedList<Review>(std::move(reviews));
    return a;
}

struct AppPageFixture : ShellFixture {
    // Events run before the lookup so that the shell can finish building the page. Call this again
    // after moving to another app instead of keeping the old reference.
    AppPage& open(const std::string& id) {
        shell->open(id);
        QApplication::processEvents();
        return *named<AppPage>(*shell, "appPage");
    }
    // Switches the page to the reviews tab as a side effect. A check of which tab a page starts on
    // therefore has to come before this call.
    ReviewsTab& reviewsOf(AppPage& page) {
        page.tabs()->setCurrentIndex(AppPage::reviews);
        return *page.reviewsTab();
    }
};

// Reads the model row by row, so the result reflects the filters in force and the order on screen,
// not the stored list.
std::vector<std::string> shownIds(const ReviewsTab& tab) {
    std::vector<std::string> out;
    for (int row = 0; row < tab.model().rowCount(); ++row)
        out.push_back(tab.model().review(row).id());
    return out;
}

std::vector<QString> labelTexts(const QWidget& w, const char* name) {
    std::vector<QString> out;
    for (QLabel* l : allNamed<QLabel>(w, name))
        out.push_back(l->text());
    return out;
}
} // namespace

TEST_F(AppPageFixture, StripShowsTheEffectiveStatusAndOffersTheRightControl) {
    AppData ios = app("123456", "Sky", AppStatus::pending);
    ios.app.platform = StorePlatform::ios;
    AppData liveIos = app("654321", "Sea");
    liveIos.app.platform = StorePlatform::ios;
    Settings settings;
    // Overrides are keyed by package name. The two pending apps take theirs, but p.live is
    // expected to stay "Public on the store": a live app's own state wins over a manual one.
    settings.overrides = {
        {"p.pending", AppStatus::removed}, {"p.live", AppStatus::rejected}, {"123456", AppStatus::rejected}};
    show(snapshotOf({app("p.pending", "Pending", AppStatus::pending), app("p.live", "Live"),
                     app("p.draft", "Draft", AppStatus::draft), ios, liveIos}),
         settings);
    struct Case {
        std::string id;
        const char* help;
        bool fixStatus;
        bool openInStore;
        const char* checked; // the menu entry with the check mark
        // True for the row whose override is in force, since there is then something to undo. It
        // is read just for rows that have the menu, like the field above it.
        bool automaticEnabled;
    };
    const Case cases[] = {
        {"p.pending", "Not on the store: suspended or unpublished. Reason: Play Console → Policy status.",
         true, false, "removed", true},
        {"p.live", "Public on the store.", false, true, nullptr, false},
        {"p.draft", "No release has been sent yet.", true, false, nullptr, false},
        // An App Store app never offers the menu, and explains its state in Apple's terms; it has a store
        // page only while it is live.
        {"123456", "Rejected by Apple. Reason: App Store Connect → App Review.", false, false, nullptr,
         false},
        {"654321", "On sale on the App Store.", false, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AppPage& page = open(c.id);
        QWidget& strip = *named<QWidget>(page, "statusStrip");
        EXPECT_EQ(named<QLabel>(strip, "statusHelp")->text(), QString::fromUtf8(c.help));
        QToolButton* fix = findNamed<QToolButton>(strip, "fixStatus");
        EXPECT_EQ(fix != nullptr, c.fixStatus);
        EXPECT_EQ(findNamed<QToolButton>(strip, "openInStore") != nullptr, c.openInStore);
        // Without the button there is no menu to look at, so the remaining fields of such a row
        // are not compared.
        if (!fix) continue;
        EXPECT_EQ(fix->toolTip(), "Set status manually");
        // Stands in for opening the menu: whatever is connected to the signal runs before the
        // entries are read, and no popup has to be shown.
        emit fix->menu()->aboutToShow();
        const QList<QAction*> entries = fix->menu()->actions();
        // An assertion that ends the test, because the lines below index up to entry 3.
        ASSERT_EQ(entries.size(), 4); // rejected, removed, divider, automatic
        EXPECT_TRUE(entries[2]->isSeparator());
        // With a null mark, as for p.draft, the right side is false for both entries, so neither
        // may end in a check mark. For p.pending just "removed" may.
        for (QAction* a : {entries[0], entries[1]})
            EXPECT_EQ(a->text().endsWith(u'✓'), c.checked && a->objectName() == c.checked)
                << a->text().toStdString();
        EXPECT_EQ(entries[3]->isEnabled(), c.automaticEnabled);
    }
    // The automatic entry names the derived state, not the mark.
    QToolButton* fix = named<QToolButton>(*named<QWidget>(open("p.pending"), "statusStrip"), "fixStatus");
    emit fix->menu()->aboutToShow();
    EXPECT_EQ(fix->menu()->actions()[3]->text(), "Automatic (In review)");
}

TEST_F(AppPageFixture, StripListsTheChosenReleaseOfEachTrackInTrackOrder) {
    AppData a = app("p", "P", AppStatus::testing);
    // Seven entries become four lines. Of the three production releases the one in progress is
    // chosen, though it is neither first nor last; of two equal internal drafts the later one, b,
    // is. A release without version codes gets no brackets, one without a name shows a question
    // mark, and the unknown track "qa" keeps its raw name and goes last although it came first.
    a.releases = SharedList<TrackRelease>({
        {"qa", "inProgress", std::nullopt, {}},
        {"production", "completed", "4.1", {"41"}},
        {"beta", "completed", "5.0", {"50"}},
        {"production", "inProgress", "4.2", {"42"}},
        {"production", "halted", "4.0", {"40", "x"}},
        {"internal", "draft", "a", {}},
        {"internal", "draft", "b", {}},
    });
    show(snapshotOf({a}));
    EXPECT_EQ(labelTexts(*named<QWidget>(open("p"), "statusStrip"), "releaseLine"),
              (std::vector<QString>{"Production · 4.2 (42) · rolling out", "Open testing · 5.0 (50) · sent",
                                    "Internal testing · b · draft", "qa · ? · rolling out"}));
}

TEST(StorePage, AddressesOfBothStores) {
    Endpoints e;
    PlayApp play{.packageName = "com.acme.notes"};
    // For an App Store app the package name holds the numeric id, and the address puts "id" in
    // front of it.
    PlayApp ios{.packageName = "1234567", .platform = StorePlatform::ios};
    EXPECT_EQ(AppLinks::storePage(play, e).toString(),
              "https://play.google.com/store/apps/details?id=com.acme.notes");
    EXPECT_EQ(AppLinks::storePage(ios, e).toString(), "https://apps.apple.com/app/id1234567");
    // An id cannot reach into the rest of the address.
    PlayApp odd{.packageName = "a&b=c/../#x"};
    // Decoding gives the odd id back whole, so its "#" was escaped and did not start a fragment.
    EXPECT_EQ(AppLinks::storePage(odd, e).query(QUrl::FullyDecoded), "id=a&b=c/../#x");
    // Exactly one parameter: an unescaped "&" would have split the id and added a second one named
    // "b".
    EXPECT_EQ(QUrlQuery(AppLinks::storePage(odd, e)).queryItems(QUrl::FullyDecoded).size(), 1);
}

TEST_F(AppPageFixture, SameAppKeepsTabAndFiltersAnotherAppStartsFreshEscapeGoesBack) {
    const std::vector<Review> reviews = {review("a", 1), review("b", 1, "thanks"), review("c", 5)};
    Snapshot s =
        snapshotOf({withReviews(app("one", "One"), reviews), withReviews(app("two", "Two"), reviews)});
    show(s);
    AppPage* page = &open("one");
    ReviewsTab* tab = &reviewsOf(*page);
    tab->setStarFilter(1);
    tab->setUnansweredOnly(true);
    // One star leaves a and b, and b drops out because it has a reply.
    EXPECT_EQ(shownIds(*tab), std::vector<std::string>{"a"});

    // A new snapshot of the same app: the same page, tab and filters.
    controller.set({.snapshot = s});
    QApplication::processEvents();
    // Comparing addresses shows that the page was updated in place. A rebuilt page could show the
    // same tab and filters and still lose scroll position or focus.
    EXPECT_EQ(named<AppPage>(*shell, "appPage"), page);
    EXPECT_EQ(page->tabs()->currentIndex(), AppPage::reviews);
    EXPECT_EQ(shownIds(*page->reviewsTab()), std::vector<std::string>{"a"});

    // Another app starts on its first tab without filters.
    page = &open("two");
    // Has to precede reviewsOf(), which changes the tab itself.
    EXPECT_EQ(page->tabs()->currentIndex(), AppPage::revenue);
    EXPECT_EQ(shownIds(reviewsOf(*page)), (std::vector<std::string>{"a", "b", "c"}));

    // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs; Escape returns to the overview.
    page->tabs()->setCurrentIndex(AppPage::revenue);
    QTest::keyClick(page->tabs()->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(page->tabs()->currentIndex(), AppPage::installs);
    // Qt reports Shift+Tab as Key_Backtab. From installs the first step leads to revenue and the
    // second wraps round to reviews, the last tab.
    QTest::keyClick(page->tabs()->tabBar(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(page->tabs()->tabBar(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->tabs()->currentIndex(), AppPage::reviews);
    // A plain arrow key moves along the bar too: stability sits just left of reviews.
    QTest::keyClick(page->tabs()->tabBar(), Qt::Key_Left);
    EXPECT_EQ(page->tabs()->currentIndex(), AppPage::stability);
    // Escape removes the page from the shell, so the pointers page and tab must not be used from
    // here on.
    QTest::keyClick(page->tabs()->tabBar(), Qt::Key_Escape);
    EXPECT_EQ(shell->openApp(), std::nullopt);
    EXPECT_FALSE(findNamed<AppPage>(*shell, "appPage"));
}

TEST_F(AppPageFixture, FiltersGiveTheRightCards) {
    // Each id starts with its star count. The mix has answered and unanswered reviews, a rating of
    // 0 stars, no 2-star review for the empty result, and one review 400 days old that shows the
    // list has no age limit.
    const std::vector<Review> reviews = {review("1a", 1),
                                         review("1b", 1, "done"),
                                         review("5a", 5),
                                         review("0a", 0),
                                         review("5b", 5, "ok"),
                                         review("3a", 3),
                                         review("1old", 1, {}, 24 * 400)};
    show(snapshotOf({withReviews(app("p", "P"), reviews)}));
    ReviewsTab& tab = reviewsOf(open("p"));
    struct Case {
        std::optional<int> stars;
        bool unanswered;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {std::nullopt, false, {"1a", "1b", "5a", "0a", "5b", "3a", "1old"}},
        {1, false, {"1a", "1b", "1old"}},
        {1, true, {"1a", "1old"}},
        {std::nullopt, true, {"1a", "5a", "0a", "3a", "1old"}},
        {2, false, {}},
    };
    for (const Case& c : cases) {
        // Both filters are set for every case, since the tab keeps what the previous case left.
        tab.setUnansweredOnly(c.unanswered);
        tab.setStarFilter(c.stars);
        EXPECT_EQ(shownIds(tab), c.ids);
        // The chips show the filter; an empty result shows the note instead of the list.
        const auto chips = allNamed<FilterChip>(tab, "reviewFilter");
        // Chip 0 is "All", chip 6 is "unanswered only" and the star chips lie between, with five
        // stars first at index 1. The size is asserted because fixed indexes follow.
        ASSERT_EQ(chips.size(), 7u);
        EXPECT_EQ(chips[0]->isChecked(), !c.stars);
        EXPECT_EQ(chips[6]->isChecked(), c.unanswered);
        // isVisibleTo() asks whether the note would show if the tab did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(named<QWidget>(tab, "noReviews")->isVisibleTo(&tab), c.ids.empty());
    }
    // Choosing "All" keeps "unanswered only"; the selected star chip chosen again stays selected.
    tab.setStarFilter(1);
    tab.setUnansweredOnly(true);
    allNamed<FilterChip>(tab, "reviewFilter")[0]->click();
    EXPECT_EQ(shownIds(tab), (std::vector<std::string>{"1a", "5a", "0a", "3a", "1old"}));
    // The chips are looked up afresh for each click, so the test does not rely on chip objects
    // surviving a filter change. Chip 1 means five stars; "unanswered only" is still on, which is
    // why 5b is missing below.
    allNamed<FilterChip>(tab, "reviewFilter")[1]->click();
    allNamed<FilterChip>(tab, "reviewFilter")[1]->click();
    EXPECT_TRUE(allNamed<FilterChip>(tab, "reviewFilter")[1]->isChecked());
    EXPECT_EQ(shownIds(tab), std::vector<std::string>{"5a"});

    // The bars count every stored review; the old one-star review too, and not the 0-star one.
    EXPECT_DOUBLE_EQ(named<ShareBar>(tab, "starBar1")->share(), 3.0 / 7);
    EXPECT_DOUBLE_EQ(named<ShareBar>(tab, "starBar2")->share(), 0);
}

TEST(ReviewSummary, AverageAndStars) {
    struct Case {
        std::optional<double> avg;
        const char* text;
        int stars;
    };
    // The stars are rounded from the average itself, not from the printed figure: 3.49 prints as
    // 3.5 but fills three stars, while a true 3.5 fills four. No average gives a dash and no
    // stars.
    const Case cases[] = {{3.5, "3.5", 4}, {3.49, "3.5", 3}, {4.26, "4.3", 4}, {std::nullopt, "—", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReviewSummary::average(c.avg), QString::fromUtf8(c.text));
        EXPECT_EQ(ReviewSummary::filledStars(c.avg), c.stars);
    }
}

TEST(ReviewCard, DetailsWithTimesInLocalTime) {
    // Month names and the spoken words depend on the language, so English is fixed for the length
    // of the test.
    const ScopedLang lang(AppLang::en);
    ReviewFields play = review("p", 4).fields();
    // Built from local wall-clock time, so this expected text is the same in whatever zone the
    // test runs.
    play.time = DateTime::localFromWall(QDate(2025, 3, 7), 14, 5, 0);
    play.appVersion = "2.1.0";
    play.device = "a52q";
    play.language = "tr_TR";
    EXPECT_EQ(ReviewCard::details(play), "7 Mar 14:05 · v2.1.0 · a52q · tr_TR");
    // A missing detail takes its separator with it, leaving no doubled dot between version and
    // language.
    play.device.reset();
    EXPECT_EQ(ReviewCard::details(play), "7 Mar 14:05 · v2.1.0 · tr_TR");
    // App Store reviews are stored in UTC and shown in local time: 23:30 UTC is 01:30 the next day in Berlin.
    ReviewFields ios = review("i", 2).fields();
    // On this date Berlin is two hours ahead of UTC. The test sets no zone itself, so the expected
    // text needs the process to run with that offset.
    ios.time = *DateTime::parse("2025-10-06T23:30:00Z");
    ios.language = "TUR";
    EXPECT_EQ(ReviewCard::details(ios), "7 Oct 01:30 · TUR");
    EXPECT_EQ(ReviewModel::spoken(ios), "Ayşe, 2 stars, 7 Oct 01:30, Text of i");
}

TEST(ReviewCard, LongTextsWrapInsideTheCardWithoutOverlapping) {
    ReviewFields r = review("long", 5, std::string(340, 'r')).fields();
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    struct Case {
        QString text;
        std::optional<std::string> reply;
    };
    // The cases cover ordinary wrapping, a word without a break, right-to-left text mixed with
    // emoji, and no text at all.
    const Case cases[] = {
        {text.left(4000), std::string(340, 'r')},
        {QString(2000, u'x'), std::nullopt}, // one word wider than the card
        {QStringLiteral("هذا التطبيق رائع جدا ولكن الإعلانات كثيرة 😀👍🔥 ").repeated(20), "شكرا"},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        r.text = c.text.toStdString();
        r.reply = c.reply;
        // The rectangle is far taller than any of these cards, so the height cannot limit the
        // layout and the width alone decides the wrapping.
        const ReviewCard::Parts small = ReviewCard::parts(QRect(0, 0, 420, 100000), r);
        const ReviewCard::Parts wide = ReviewCard::parts(QRect(0, 0, 1200, 100000), r);
        for (const ReviewCard::Parts& p : {small, wide}) {
            // QRect::bottom() is top + height − 1, so a part without height ends one pixel above
            // its own top. The order can thus be checked even where a case has no text or no
            // reply.
            EXPECT_LE(p.header.bottom(), p.text.top());
            EXPECT_LE(p.text.bottom(), p.reply.top());
            EXPECT_LE(p.reply.bottom(), p.card.bottom());
            // QRect::contains() is false for a null rectangle, so even an empty text must be given
            // a place inside the card.
            EXPECT_TRUE(p.card.contains(p.text));
        }
        // The narrow card needs more lines for the same words. An empty text has nothing to wrap,
        // so its heights are not compared.
        if (!c.text.isEmpty()) {
            EXPECT_GT(small.text.height(), wide.text.height());
        }
    }
}

TEST(IssueTile, SubtitleJoinsWhatIsKnownWithLastSeenInLocalTime) {
    const ScopedLang lang(AppLang::en);
    ErrorIssue issue{.id = "i", .type = "CRASH", .cause = "NPE", .reports = 1234, .users = 2};
    // Location and time of the last report are still unset here; the line leaves them out together
    // with their separators.
    EXPECT_EQ(IssueTile::subtitle(issue), "1,234 reports · 2 users");
    issue.location = "com.acme.Main.onCreate";
    issue.lastSeen = *DateTime::parse("2025-10-06T23:30:00Z");
    EXPECT_EQ(IssueTile::subtitle(issue),
              "com.acme.Main.onCreate  ·  1,234 reports · 2 users  ·  last: 7 Oct 01:30");
    EXPECT_FALSE(IssueTile::isAnr(issue));
    issue.type = "APPLICATION_NOT_RESPONDING";
    EXPECT_TRUE(IssueTile::isAnr(issue));
}

TEST_F(AppPageFixture, StabilityChartsTheDaysThatHaveEachRateAndListsTwentyFiveClusters) {
    AppData a = app("p", "P");
    std::vector<VitalsDay> days;
    for (int i = 5; i >= 1; --i) {
        VitalsDay d{.day = daysAgo(i), .crashRate = 0.01};
        // All five days have a crash rate, but just the odd ones, 5, 3 and 1 days ago, have an ANR
        // rate. The charts below must therefore show five and three dates, skipping days without a
        // value instead of drawing them as zero.
        if (i % 2) d.userPerceivedAnrRate = 0.002;
        days.push_back(d);
    }
    a.vitals = SharedList<VitalsDay>(days);
    // Thirty clusters exceed the number shown. They share one id, so the tile count also shows
    // that equal ids are not merged.
    std::vector<ErrorIssue> issues(30, ErrorIssue{.id = "x", .type = "CRASH", .cause = "boom"});
    a.issues = SharedList<ErrorIssue>(issues);
    AppData ios = a;
    // Vitals and issues copied from the first app stay in place, so the missing crash panel
    // further down comes from the platform and not from a lack of data.
    ios.app = {.packageName = "9", .title = "I", .platform = StorePlatform::ios};
    show(snapshotOf({a, ios}));
    AppPage& page = open("p");
    page.tabs()->setCurrentIndex(AppPage::stability);
    // Both panels call their chart "chart", so each is looked up inside its own panel.
    EXPECT_EQ(named<DayLineChart>(*named<QWidget>(page, "crashPanel"), "chart")->dateLabels().size(), 5u);
    EXPECT_EQ(named<DayLineChart>(*named<QWidget>(page, "anrPanel"), "chart")->dateLabels().size(), 3u);
    const auto tiles = allNamed<IssueTile>(page, "issueTile");
    EXPECT_EQ(tiles.size(), StabilityTab::kIssuesShown);
    // Enter on a focused tile opens its sample report, as a click does.
    tiles[1]->setFocus();
    QTest::keyClick(tiles[1], Qt::Key_Return);
    // The dialog is searched for under the window, and must exist as soon as the key has been
    // handled, without another turn of the event loop.
    auto* report = shell->window()->findChild<SampleReportDialog*>();
    ASSERT_TRUE(report);
    report->close();

    AppPage& iosPage = open("9");
    iosPage.tabs()->setCurrentIndex(AppPage::stability);
    EXPECT_TRUE(findNamed<QWidget>(iosPage, "iosNote"));
    EXPECT_FALSE(findNamed<QWidget>(iosPage, "crashPanel"));
}

TEST_F(AppPageFixture, InstallsTabNotesAndCountries) {
    AppData none = app("none", "None");
    // The 5 installs lie 200 days back, outside the period shown.
    AppData some = withInstalls(app("some", "Some"), {{200, 5}});
    std::vector<CountryInstalls> countries;
    for (int i = 0; i < 20; ++i)
        countries.push_back({"C" + std::to_string(i), 1000 - i * 10, 0});
    some.countries = SharedList<CountryInstalls>(countries);
    Snapshot s = snapshotOf({none, some});
    // The error names the app by its title, "None", whereas the page is opened by the package name
    // "none".
    s.errors = {{.source = Source::installs, .app = "None", .failure = {FailureKind::google, 403, "denied"}}};
    show(s);
    AppPage& page = open("none");
    page.tabs()->setCurrentIndex(AppPage::installs);
    EXPECT_TRUE(named<QLabel>(page, "installsNote")->text().startsWith("Couldn't get install data"));

    AppPage& other = open("some");
    other.tabs()->setCurrentIndex(AppPage::installs);
    const auto bars = allNamed<ShareBar>(other, "countryBar");
    // Twenty countries were given and fifteen get a bar.
    ASSERT_EQ(bars.size(), 15u);
    // Bars are measured against the largest country, not the total: the first has 1000 of 1000,
    // the second 990 of 1000.
    EXPECT_DOUBLE_EQ(bars[0]->share(), 1.0);
    EXPECT_DOUBLE_EQ(bars[1]->share(), 0.99);
    // Installs only before the period: the figure is 0 and the chart is empty, active devices still shown.
    EXPECT_TRUE(named<DayLineChart>(other, "installsChart")->dateLabels().empty());
}

TEST_F(AppPageFixture, ARatingWithoutWordsHasNoQuoteInTheReplyDialog) {
    for (const auto& [text, quoted] :
         {std::pair{"", false}, std::pair{" \n", false}, std::pair{"Nice", true}}) {
        ReviewFields r = review("r", 2).fields();
        r.text = text;
        show(snapshotOf({withReviews(app("p", "P"), {r})}));
        ReplyDialog* dialog = reviewsOf(open("p")).reply(0);
        // findNamed() is used because a missing quote is an expected outcome in two of the three
        // rounds. Text of blanks and line breaks counts as no words.
        const QLabel* quote = findNamed<QLabel>(*dialog, "quote");
        EXPECT_EQ(quote != nullptr, quoted) << text;
        if (quote) {
            EXPECT_EQ(quote->text(), "\"Nice\"");
        }
        dialog->close();
    }
}

TEST_F(AppPageFixture, ReplyDialogLimitsAndKeys) {
    show(snapshotOf({withReviews(app("p", "P"), {review("r", 2)})}));
    ReviewsTab& tab = reviewsOf(open("p"));
    ReplyDialog* dialog = tab.reply(0);
    QPlainTextEdit* field = dialog->field();
    // focusWidget() tells which child would have the focus inside the dialog, so the check holds
    // even if the window is not active.
    EXPECT_EQ(dialog->focusWidget(), field);

    // Spaces and line breaks alone publish nothing: no command runs, the dialog stays.
    field->setPlainText(QStringLiteral("  \n \n  "));
    dialog->publish();
    EXPECT_FALSE(dialog->sending());
    EXPECT_FALSE(findNamed<QWidget>(*dialog, "replyError"));
    EXPECT_TRUE(dialog->isVisible());

    // 350 characters as perceived: a flag or a family emoji counts once.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    // The family is three emoji held together by joiners and the flag is two code points, so
    // counting characters or UTF-16 units would give far more than 3.
    EXPECT_EQ(ReplyDialog::perceivedLength(family + QStringLiteral("é") + QString::fromUtf8("🇹🇷")), 3);
    // 400 families are cut to 350 on being set, so the limit applies to text that arrives at once
    // as well as to typing. The cut falls between whole emoji, or the counted length would not
    // match.
    field->setPlainText(family.repeated(400));
    EXPECT_EQ(ReplyDialog::perceivedLength(field->toPlainText()), ReplyDialog::kMaxLength);
    EXPECT_EQ(named<QLabel>(*dialog, "counter")->text(), "350/350");

    // Ctrl+Enter publishes; without a signed-in client the failure shows and the text stays.
    field->setPlainText(QStringLiteral("Thanks!"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    // The failure arrives through the event loop. The loop stops once the label exists and gives
    // up after 50 rounds, so a missing answer fails the assertion below instead of hanging the
    // test.
    for (int i = 0; i < 50 && !findNamed<QLabel>(*dialog, "replyError"); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(findNamed<QLabel>(*dialog, "replyError"));
    EXPECT_EQ(named<QLabel>(*dialog, "replyError")->text(), "Couldn't send: Not signed in.");
    EXPECT_EQ(field->toPlainText(), "Thanks!");
    dialog->close();
}

TEST_F(AppPageFixture, ReviewsReadAfterThePreviewReplaceTheReadingNoteOnTheOpenTab) {
    Theme::apply(*qApp);
    const AppData whole = withReviews(app("p", "P"), {review("5a", 5), review("1a", 1, "done")});
    AppData marked = app("p", "P");
    // The marks carry time, stars and whether there is a reply for the same two reviews, but no
    // text, so there are no cards to show yet.
    marked.reviewMarks = {{hoursAgo(1), 5, false}, {hoursAgo(1), 1, true}};
    Snapshot preview = snapshotOf({marked});
    // This flag makes the empty list mean "still being read" and not "no reviews"; the checks
    // below tell the two notes apart.
    preview.partial = true;
    show(preview);
    ReviewsTab& tab = reviewsOf(open("p"));
    EXPECT_TRUE(named<QWidget>(tab, "readingReviews")->isVisibleTo(&tab));
    EXPECT_FALSE(named<QWidget>(tab, "noReviews")->isVisibleTo(&tab));
    EXPECT_FALSE(named<QWidget>(tab, "reviewSummary")->isVisibleTo(&tab));
    EXPECT_FALSE(named<QWidget>(tab, "reviewFilters")->isVisibleTo(&tab));
    // Lets pending layout work finish before the picture is taken.
    QApplication::processEvents();
    save(shell->grab(), QStringLiteral("app-reviews-reading-en"));

    controller.set({.snapshot = snapshotOf({whole})});
    QApplication::processEvents();
    ReviewsTab& same = *named<AppPage>(*shell, "appPage")->reviewsTab();
    // The open tab is filled in place, so references taken during the preview stay good.
    EXPECT_EQ(&same, &tab);
    EXPECT_EQ(shownIds(same), (std::vector<std::string>{"5a", "1a"}));
    EXPECT_FALSE(named<QWidget>(same, "readingReviews")->isVisibleTo(&same));
    EXPECT_TRUE(named<QWidget>(same, "reviewSummary")->isVisibleTo(&same));
    EXPECT_TRUE(named<QWidget>(same, "reviewFilters")->isVisibleTo(&same));
}

// The preview the start shows first has neither countries nor errors: their panels say they are being read
// until the whole snapshot brings them, not that there are none.
TEST_F(AppPageFixture, CountriesAndErrorsReadAfterThePreviewReplaceTheirReadingNotes) {
    Theme::apply(*qApp);
    AppData whole = withInstalls(withRates(app("p", "P"), 0.01, 0.002), {{2, 40}, {1, 50}});
    whole.countries = {{"TR", 90, 700}};
    whole.issues = {
        {"apps/p/errorIssues/1", "CRASH", "java.lang.IllegalStateException", "Main", 5, 3, hoursAgo(2)}};
    // The preview differs from the whole snapshot in countries and issues alone. Installs and
    // rates are there from the start, so the notes cannot be due to an app without data.
    AppData previewed = whole;
    previewed.countries = {};
    previewed.issues = {};
    Snapshot preview = snapshotOf({previewed});
    preview.partial = true;
    show(preview);
    AppPage& page = open("p");
    const auto showTab = [&page](int tab) {
        page.tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
    };
    // False both when no widget has the name and when every one that has it is hidden, so the
    // checks do not depend on whether a panel is removed or merely hidden.
    const auto visible = [&page](const char* name) {
        const auto found = page.findChildren<QWidget*>(QString::fromLatin1(name));
        return std::any_of(found.begin(), found.end(), [&page](QWidget* w) { return w->isVisibleTo(&page); });
    };
    showTab(AppPage::stability);
    EXPECT_TRUE(visible("readingIssues"));
    EXPECT_FALSE(visible("issueTile"));
    showTab(AppPage::installs);
    EXPECT_TRUE(visible("readingCountries"));
    EXPECT_FALSE(visible("countries"));

    // The whole snapshot arrives while installs is open. That tab has to change in view, and
    // stability, hidden at this moment, has to be right when it is opened afterwards.
    controller.set({.snapshot = snapshotOf({whole})});
    QApplication::processEvents();
    EXPECT_FALSE(visible("readingCountries"));
    EXPECT_TRUE(visible("countries"));
    showTab(AppPage::stability);
    EXPECT_FALSE(visible("readingIssues"));
    EXPECT_TRUE(visible("issueTile"));
}

TEST_F(AppPageFixture, TheReviewListKeepsItsPlaceWhenARefreshBringsNewReviews) {
    Theme::apply(*qApp);
    std::vector<Review> old;
    for (int i = 0; i < 60; ++i)
        old.push_back(review("old" + std::to_string(i), 1 + i % 5, std::nullopt, 10 + i));
    std::vector<Review> refreshed = old;
    // Each review goes in at the front, so the list begins new4, new3, new2, new1, new0, and old0
    // moves from row 0 to row 5.
    for (int i = 0; i < 5; ++i)
        refreshed.insert(refreshed.begin(), review("new" + std::to_string(i), 5));
    struct Case {
        const char* name;
        bool scrolled;
        int current; // a row in view
        // The review at the top of the list after the refresh.
        const char* top;
    };
    // At the very top the newest reviews come into view; further down the reader stays where they were.
    const Case cases[] = {{"at the top", false, 1, "new4"}, {"scrolled", true, 22, "old20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(snapshotOf({withReviews(app("p", "P"), old)}));
        ReviewsTab& tab = reviewsOf(open("p"));
        QListView& list = *tab.list();
        // The view may lay out its rows in stages. A valid rectangle for the last row means that
        // all are placed; the row count is read on every call, so the same check works for the
        // longer list later.
        const std::function<bool()> laidOut = [&list] {
            return list.visualRect(list.model()->index(list.model()->rowCount() - 1, 0)).isValid();
        };
        ASSERT_TRUE(waitUntil(laidOut));
        const auto topRow = [&] { return list.indexAt(QPoint(list.viewport()->width() / 2, 0)); };
        if (c.scrolled) {
            list.scrollTo(list.model()->index(20, 0), QAbstractItemView::PositionAtTop);
            // Seven pixels further, the top row is partly cut off. Snapping to a row's edge after
            // the refresh would then show up as a changed offset.
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 7);
        }
        // Making a row current can scroll the list to it, so the row must be in view already and
        // the offset is measured afterwards.
        list.setCurrentIndex(list.model()->index(c.current, 0));
        const int offset = list.visualRect(topRow()).top();

        controller.set({.snapshot = snapshotOf({withReviews(app("p", "P"), refreshed)})});
        ASSERT_TRUE(waitUntil(laidOut));
        QApplication::processEvents();
        EXPECT_EQ(tab.model().review(topRow().row()).id(), c.top);
        if (c.scrolled) {
            EXPECT_EQ(list.visualRect(topRow()).top(), offset);
        }
        // The current row follows its review and not its number: old22 was row 22 and is now row
        // 27.
        EXPECT_EQ(tab.model().review(list.currentIndex().row()).id(), "old" + std::to_string(c.current));
    }
}
