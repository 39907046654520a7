/*
 * These tests work the review lists through their widgets, with clicks, typed keys and dialogs,
 * and check the model, the visible texts, the exported file and the replies that reached the
 * sandbox stores. The Inbox helper starts a signed-in window and opens the list, whose model pairs
 * each row's review with its app. Searches, replies and exports finish later, so tests wait for a
 * visible sign of completion and process events before reading. Pages are built anew after
 * navigation or a language switch, so they are looked up again instead of being kept.
 */
#include "ui/reviews/ReviewInbox.h"
#include "present/ReviewSearch.h"
#include "present/format.h"
#include "ui/CsvRead.h"
#include "ui/FileDialogs.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/app/AppPage.h"
#include "ui/app/ReplyDialog.h"
#include "ui/app/ReviewsTab.h"
#include "ui/reviews/ReviewCard.h"
#include "ui/reviews/ReviewList.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/theme/Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The inbox of every app's reviews and the review search, on the real controller signed in to the sandbox
// with an App Store key, so Play and App Store reviews are listed together.
namespace {
struct Inbox {
    Shown s;
    // The language is spliced into a settings JSON text: "tr" gives {"language":"tr"}. The
    // callback connects the App Store on the sandbox dashboard.
    explicit Inbox(const char* lang = "en")
        : s(std::string(R"({"language":")") + lang + R"("})", 6, std::nullopt,
            [](SandboxDashboard& d) { d.connectAppStore(); }) {}
    Shell& shell() { return s.shell(); }
    // Goes through the navigation item as a user would. The returned list belongs to the screen
    // now shown, so call this again after leaving the inbox or switching language.
    ReviewList& open() {
        named<QAbstractButton>(shell(), "inboxItem")->click();
        QApplication::processEvents();
        return *named<ReviewInbox>(shell(), "inbox")->reviews();
    }
    // Needs a loaded snapshot, since it is dereferenced directly.
    const Snapshot& snapshot() const { return *s.dashboard.controller->state().snapshot; }
    // Types into the search as the user would, and waits for the search indexes.
    static void search(ReviewList& list, const QString& query) {
        // Cleared first because typed keys would otherwise be added to the query already there.
        list.searchField()->clear();
        QTest::keyClicks(list.searchField(), query);
        EXPECT_TRUE(waitUntil([&] { return !list.model().searching(); }));
        QApplication::processEvents();
    }
};

// Ids in row order, taken as copies so they stay usable after the model changes.
std::vector<std::string> shownIds(const ReviewModel& m) {
    std::vector<std::string> ids;
    for (int row = 0; row < m.rowCount(); ++row)
        ids.push_back(m.review(row).id());
    return ids;
}
} // namespace

TEST(ReviewInbox, AnswersAnUnansweredReviewOfEachStoreAndItLeavesTheList) {
    Inbox inbox;
    ReviewList& list = inbox.open();
    const ReviewModel& m = list.model();
    ASSERT_GT(m.rowCount(), 0);
    // Counted from the snapshot and not from the model, which gives an independent figure for the
    // row count and for the number in the navigation item's name.
    std::size_t unanswered = 0;
    for (const AppData& a : inbox.snapshot().apps)
        for (const Review& r : a.reviews)
            unanswered += r.reply() ? 0 : 1;
    // Unanswered only, newest first, both stores together.
    EXPECT_EQ(static_cast<std::size_t>(m.rowCount()), unanswered);
    bool play = false, ios = false;
    for (int row = 0; row < m.rowCount(); ++row) {
        EXPECT_FALSE(m.review(row).reply());
        if (row > 0) {
            // Neighbouring rows may share a time, but an older review may not come before a newer
            // one.
            EXPECT_GE(m.review(row - 1).time(), m.review(row).time());
        }
        (m.app(row).app.platform == StorePlatform::ios ? ios : play) = true;
    }
    EXPECT_TRUE(play && ios);
    EXPECT_TRUE(named<QAbstractButton>(inbox.shell(), "inboxItem")
                    ->accessibleName()
                    .startsWith(QStringLiteral("Reviews, %1 unanswered").arg(unanswered)));

    for (const StorePlatform platform : {StorePlatform::android, StorePlatform::ios}) {
        SCOPED_TRACE(platform == StorePlatform::ios ? "App Store" : "Play");
        int row = 0;
        while (m.app(row).app.platform != platform)
            ++row;
        // Copied now, because the row disappears from the list once the reply is published.
        const std::string id = m.review(row).id();
        ReplyDialog* dialog = list.reply(row);
        dialog->field()->setPlainText(QStringLiteral("Thanks for writing!"));
        named<QPushButton>(*dialog, "publish")->click();
        // The dialog may be deleted or just hidden when it finishes. QPointer turns null on
        // deletion, so the wait can accept either without touching a dead object.
        QPointer<ReplyDialog> watch(dialog);
        ASSERT_TRUE(waitUntil([&] { return !watch || !watch->isVisible(); }));
        // Read from the store's side, which shows that the reply was really sent and not just
        // displayed.
        const std::string sent = platform == StorePlatform::ios
                                     ? inbox.s.dashboard.sandbox.appStore().reviewResponses()[id]
                                     : inbox.s.dashboard.sandbox.publisher().replyOf(id);
        EXPECT_EQ(sent, "Thanks for writing!");
        QApplication::processEvents();
        const std::vector<std::string> ids = shownIds(m);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end())
            << "an answered review stays in the inbox";
        // The count carries over between the two stores: from 5 unanswered, the list must hold 4
        // after the Play reply and 3 after the App Store one.
        EXPECT_EQ(ids.size(), --unanswered);
    }
}

TEST(ReviewInbox, SearchFindsTurkishAndAccentedWordsInBothLanguages) {
    struct Case {
        const char* query;
        bool hits;
    };
    // Typed without accents and partly in capitals, so "TESEKKUR" has to find "teşekkür" and
    // "STURZT" has to find "stürzt". The last query covers an empty result.
    const Case cases[] = {{"TESEKKUR", true}, {"cok guzel", true}, {"STURZT", true}, {"zebra", false}};
    for (const char* lang : {"en", "tr"}) {
        SCOPED_TRACE(lang);
        Inbox inbox(lang);
        ReviewList& list = inbox.open();
        // The filter is copied, changed in one field and set back, so its other choices stay as
        // they were. Widening it from unanswered to all brings reviews with replies into the
        // search.
        ReviewFilter every = list.filter();
        every.answered = Answered::all;
        list.setFilter(every);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.query);
            Inbox::search(list, QString::fromUtf8(c.query));
            const ReviewModel& m = list.model();
            EXPECT_EQ(m.rowCount() > 0, c.hits);
            const std::vector<std::string> words = searchWords(c.query);
            for (int row = 0; row < m.rowCount(); ++row) {
                const Review& r = m.review(row);
                // A hit may lie in the text, the reply or the author, so all three are checked
                // together. The spaces stop the end of one and the start of the next from forming
                // a word that neither contains.
                const QString all = qs(std::string(r.text()) + " " + std::string(r.reply().value_or("")) +
                                       " " + std::string(r.author()));
                EXPECT_FALSE(searchHits(all, words).empty()) << r.text();
            }
            const QString hits = list.hits()->text();
            // The wording has separate forms for 0, 1 and more results, so the expected text is
            // chosen from the actual row count.
            const int n = m.rowCount();
            if (std::string(lang) == "en")
                EXPECT_EQ(hits, n == 0   ? "No matching reviews"
                                : n == 1 ? "1 review found"
                                         : QStringLiteral("%1 reviews found").arg(n));
            else
                EXPECT_EQ(hits, n == 0   ? "Eşleşen yorum yok"
                                : n == 1 ? "1 yorum bulundu"
                                         : QStringLiteral("%1 yorum bulundu").arg(n));
            EXPECT_EQ(list.hits()->accessibleName(), hits);
        }
        Inbox::search(list, QStringLiteral("tesekkur"));
        settleImages();
        save(inbox.s.window.grab(), QStringLiteral("reviews-search-%1").arg(lang));
        // The search and the filter are both put back before the second picture, which shows the
        // inbox with its unanswered reviews.
        list.searchField()->clear();
        ReviewFilter unanswered = list.filter();
        unanswered.answered = Answered::unanswered;
        list.setFilter(unanswered);
        settleImages();
        save(inbox.s.window.grab(), QStringLiteral("reviews-inbox-%1").arg(lang));
    }
}

TEST(ReviewInbox, TheKeyboardSearchesClearsAndOpensTheReviewsAppAndFiltersAreKeptPerApp) {
    Inbox inbox;
    // Kept for its address alone, to prove later that the language switch built another shell. It
    // must not be used as an object after that switch.
    const Shell& shellBefore = inbox.shell();
    ReviewList& list = inbox.open();
    // Sent to the window and not to the field, so it is the shortcut that has to move the focus.
    QTest::keyClick(&inbox.s.window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(list.searchField()->hasFocus());
    QTest::keyClicks(list.searchField(), QStringLiteral("crash"));
    EXPECT_TRUE(waitUntil([&] { return !list.model().searching(); }));
    // Escape clears the query, then leaves the field for the list.
    QTest::keyClick(list.searchField(), Qt::Key_Escape);
    EXPECT_TRUE(list.searchField()->text().isEmpty());
    EXPECT_TRUE(inbox.shell().inboxOpen());
    QTest::keyClick(list.searchField(), Qt::Key_Escape);
    EXPECT_TRUE(list.list()->hasFocus());
    EXPECT_TRUE(inbox.shell().inboxOpen());

    // Enter on a card opens that app's reviews tab at that review.
    // One far down its app's list, out of view when the tab opens at the top.
    const auto depth = [&](int row) {
        const auto& all = list.model().app(row).reviews.items();
        return std::find_if(all.begin(), all.end(),
                            [&](const Review& r) { return r.id() == list.model().review(row).id(); }) -
               all.begin();
    };
    int chosen = 0;
    // Passes over reviews at positions 0 to 7 of their app: one at 3 is skipped, one at 8 is
    // taken. A review near the top could be in view without any scrolling and would prove nothing.
    while (chosen < list.model().rowCount() && depth(chosen) < 8)
        ++chosen;
    // Running off the end means no review was deep enough, and the lookups below need a valid row.
    ASSERT_LT(chosen, list.model().rowCount());
    list.list()->setCurrentIndex(list.model().index(chosen));
    const std::string app = list.model().app(chosen).app.packageName, id = list.model().review(chosen).id();
    QTest::keyClick(list.list(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(inbox.shell().openApp(), app);
    AppPage& page = *named<AppPage>(inbox.shell(), "appPage");
    EXPECT_EQ(page.tabs()->currentIndex(), AppPage::reviews);
    QListView* reviews = page.reviewsTab()->list();
    EXPECT_TRUE(reviews->hasFocus());
    ASSERT_TRUE(waitUntil([&] {
        // Whichever item lies one pixel below the top edge, midway across, is the topmost one. The
        // check is repeated until it holds, as the scrolling may come after the page is opened.
        const QModelIndex top = reviews->indexAt(QPoint(reviews->viewport()->width() / 2, 1));
        return top.isValid() && page.reviewsTab()->model().review(top.row()).id() == id;
    })) << "the chosen review is not at the top of the app's list";
    // The chosen review must be the current item too, so that the arrow keys carry on from it.
    EXPECT_EQ(page.reviewsTab()->model().review(reviews->currentIndex().row()).id(), id);

    // The app's query and filters stay with the app, and the inbox's with the inbox.
    ReviewsTab& tab = *page.reviewsTab();
    tab.setStarFilter(1);
    QTest::keyClicks(tab.reviews()->searchField(), QStringLiteral("ads"));
    // Leaving for the overview and returning builds a new reviews tab. The differing addresses
    // below show that the query and stars were restored into new widgets and not merely left in
    // old ones.
    inbox.shell().open(std::nullopt);
    inbox.shell().openReviews(app);
    ReviewsTab& again = *named<AppPage>(inbox.shell(), "appPage")->reviewsTab();
    EXPECT_NE(&again, &tab);
    EXPECT_EQ(again.model().filter().stars, 1);
    EXPECT_EQ(again.reviews()->searchField()->text(), "ads");
    ReviewList& back = inbox.open();
    // Neither "ads" nor the one-star filter may leak from the app into the inbox, which keeps its
    // own empty query and unanswered filter.
    EXPECT_TRUE(back.searchField()->text().isEmpty());
    EXPECT_EQ(back.filter().answered, Answered::unanswered);

    // A language switch builds every screen again; what was chosen stays while the app runs.
    await(inbox.s.dashboard.controller->setLanguage("tr"));
    QApplication::processEvents();
    // Without a real rebuild, the checks below would just read the old widgets again.
    ASSERT_NE(&inbox.shell(), &shellBefore);
    inbox.shell().openReviews(app);
    ReviewsTab& rebuilt = *named<AppPage>(inbox.shell(), "appPage")->reviewsTab();
    EXPECT_EQ(rebuilt.reviews()->searchField()->text(), "ads");
    EXPECT_EQ(rebuilt.model().filter().stars, 1);
}

TEST(ReviewInbox, ExportsTheReviewsShownAndTheyReadBack) {
    Inbox inbox;
    ReviewList& list = inbox.open();
    ReviewFilter every = list.filter();
    every.answered = Answered::all;
    // A sort other than the inbox's newest-first, so the file's order shows whether the export
    // follows the list as displayed.
    every.sort = ReviewSort::lowest;
    list.setFilter(every);
    const ReviewModel& m = list.model();
    QTemporaryDir folder;
    named<QToolButton>(list, "exportReviews")->click();
    QFileDialog* dialog = fileDialog(inbox.s.window, "exportDialog");
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
              qs("tallymere-yorumlar-" + dayKey(QDate::currentDate()) + ".csv"));
    const QString path = folder.filePath("reviews.csv");
    choose(dialog, path);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(path); }));
    // The file can exist before the export is over, so the button becoming enabled again is taken
    // as the end. Reading earlier might find an incomplete file.
    ASSERT_TRUE(waitUntil([&] { return named<QToolButton>(list, "exportReviews")->isEnabled(); }));
    const QByteArray bytes = bytesOf(path);
    // The file has no UTF-8 byte order mark, and its last record ends with a line break like the
    // others.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const CsvRows rows = readCsv(path);
    // One record more than the rows shown, for the header.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(m.rowCount()) + 1);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"app", "package", "store", "review_id", "date", "stars", "author",
                                        "language", "country", "version", "text", "reply", "reply_date"}));
    for (int row = 0; row < m.rowCount(); ++row) {
        // The header takes index 0, so list row 0 is record 1.
        const auto& f = rows[static_cast<std::size_t>(row) + 1];
        const Review& r = m.review(row);
        const AppData& a = m.app(row);
        // Fatal because the fields below are read by position up to 12.
        ASSERT_EQ(f.size(), rows[0].size());
        EXPECT_EQ(f[0], a.app.title);
        EXPECT_EQ(f[1], a.app.packageName);
        EXPECT_EQ(f[2], a.app.platform == StorePlatform::ios ? "app_store" : "google_play");
        EXPECT_EQ(f[3], r.id());
        // Both sides are divided by 1000 first, which drops differences in the last three digits:
        // 1500999 and 1500000 both become 1500.
        EXPECT_EQ(DateTime::parse(f[4])->us / 1000, r.time().us / 1000);
        EXPECT_TRUE(f[4].ends_with("Z"));
        EXPECT_EQ(f[5], std::to_string(r.stars()));
        // A text of the store's that a spreadsheet would read as a formula gets a leading quote.
        EXPECT_TRUE(f[10] == r.text() || f[10] == "'" + std::string(r.text()));
        EXPECT_EQ(f[11], r.reply().value_or(""));
        // The reply date is empty exactly when the review has no reply time.
        EXPECT_EQ(f[12].empty(), !r.replyTime());
        if (row > 0) {
            // With the header counted, rows[row] is the record before f: for list row 1 it is
            // record 1, which holds list row 0. Stars may repeat but not fall, as the sort is
            // lowest first.
            EXPECT_LE(std::stoi(rows[static_cast<std::size_t>(row)][5]), std::stoi(f[5]));
        }
    }
}

TEST(ReviewInbox, TheChoicesOfLanguageCountryAndVersionComeFromTheReviews) {
    Inbox inbox;
    ReviewList& list = inbox.open();
    auto* country = named<QComboBox>(*named<ReviewInbox>(inbox.shell(), "inbox"), "inboxCountry");
    EXPECT_EQ(country->count(), 1); // made once the box is used
    // Opening the popup is what fills the box, and it is closed again so that it does not stay
    // over the window.
    country->showPopup();
    country->hidePopup();
    const int turkey = country->findData(QStringLiteral("TR"));
    // findData gives -1 for a missing entry, which could not serve as the choice made below.
    ASSERT_GE(turkey, 0);
    EXPECT_EQ(country->itemText(turkey), countryName("TR"));
    EXPECT_NE(country->itemText(turkey), "TR");            // named, not coded
    EXPECT_GT(country->findData(QStringLiteral("US")), 0); // App Store's "USA"
    country->setCurrentIndex(turkey);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(list.model().rowCount(), 0);
    for (int row = 0; row < list.model().rowCount(); ++row)
        EXPECT_EQ(reviewCountry(list.model().app(row), list.model().review(row)), "TR");
    // A new snapshot keeps the choice, shown by its name before the box is used again.
    await(inbox.s.dashboard.controller->refresh());
    QApplication::processEvents();
    // The box's text and the list's filter are checked separately, since one could be lost in the
    // refresh while the other survived.
    EXPECT_EQ(country->currentText(), countryName("TR"));
    EXPECT_EQ(list.filter().country, "TR");
}

TEST(ReviewInbox, AnAnsweredCardEditsItsReplyOnEachStoreAndAFailedEditKeepsBothTexts) {
    Inbox inbox;
    ReviewList& list = inbox.open();
    ReviewFilter answered = list.filter();
    // With answered reviews alone in the list, the reply of a row can be dereferenced below.
    answered.answered = Answered::answered;
    list.setFilter(answered);
    const ReviewModel& m = list.model();
    struct Case {
        StorePlatform platform;
        const char* path; // where the store takes replies
    };
    const Case cases[] = {{StorePlatform::android, "/androidpublisher/v3/applications/"},
                          {StorePlatform::ios, "/v1/customerReviewResponses"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int row = 0;
        while (m.app(row).app.platform != c.platform)
            ++row;
        const std::string id = m.review(row).id(), before = *m.review(row).reply();
        // The card must be in view before its rectangle can be used as a place to click.
        list.list()->scrollTo(m.index(row));
        QApplication::processEvents();
        // The card's own button, as the user clicks it.
        const QRect item = list.list()->visualRect(m.index(row));
        // The button is drawn by the card and is not a widget of its own, so its place is worked
        // out from the item's rectangle. Both are in viewport coordinates, which is why the click
        // goes to the viewport.
        const QPointF edit = ReviewCard::parts(item, m.review(row), true).edit.center();
        // Once the list has laid the card out where it is drawn.
        ASSERT_TRUE(waitUntil([&] { return list.list()->indexAt(edit.toPoint()).row() == row; }));
        QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, edit.toPoint());
        auto* dialog = inbox.s.window.findChild<ReplyDialog*>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Edit reply");
        EXPECT_EQ(dialog->field()->toPlainText().toStdString(), before);

        // Makes requests under this store's reply path fail with status 500, so the first publish
        // is refused.
        inbox.s.dashboard.sandbox.faults().add({.pathPrefix = c.path, .status = 500, .times = -1});
        dialog->field()->setPlainText(QStringLiteral("Fixed in 2.2, thanks for waiting."));
        dialog->publish();
        ASSERT_TRUE(waitUntil([&] { return findNamed<QLabel>(*dialog, "replyError") != nullptr; }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->field()->toPlainText(), "Fixed in 2.2, thanks for waiting.");
        // The row is looked up again by id, as it may have moved. The list must still hold the old
        // reply while the dialog holds the new text.
        EXPECT_EQ(m.review(m.rowOf(id)).reply(), before);

        inbox.s.dashboard.sandbox.faults().clear();
        // Publishes from the same dialog without retyping, so the failed attempt must have left it
        // usable with its text intact.
        dialog->publish();
        QPointer<ReplyDialog> watch(dialog);
        ASSERT_TRUE(waitUntil([&] { return !watch || !watch->isVisible(); }));
        const std::string sent = c.platform == StorePlatform::ios
                                     ? inbox.s.dashboard.sandbox.appStore().reviewResponses()[id]
                                     : inbox.s.dashboard.sandbox.publisher().replyOf(id);
        EXPECT_EQ(sent, "Fixed in 2.2, thanks for waiting.");
        QApplication::processEvents();
        EXPECT_EQ(m.review(m.rowOf(id)).reply(), "Fixed in 2.2, thanks for waiting.");
        // A dialog that was just hidden would still be a child of the window, and findChild could
        // return it in the next case instead of the new one.
        if (watch) delete watch;
    }
}
