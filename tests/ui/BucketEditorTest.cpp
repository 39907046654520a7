/*
 * Checks the form in which the addresses of Play's reports buckets are added and removed. Most
 * tests build the editor alone, with a change action that records each list it receives: input
 * goes in through the named child widgets, and the recorded list, the error label and the rows are
 * read back. The editor hands over the whole new list and not just the change, and setBuckets
 * brings a saved list back to it. The last test uses the complete app instead, to see what happens
 * when the settings file cannot be written.
 */
#include "ui/settings/BucketEditor.h"
#include "store/Endpoints.h"
#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/UrlRecorder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Two spellings of one bucket: the full address with scheme and path, and the name alone. The
// duplicate cases need them to name the same bucket.
const char* kFullUri = "gs://pubsite_prod_rev_0123456789/stats/installs/";
const char* kBare = "pubsite_prod_rev_0123456789";

// The editor with a change action that keeps every list it is handed, as the saved settings would.
struct Editor {
    // Declared before the editor so that its labels are already made in English. The change action
    // writes to the list of this very object through its pointer, so an Editor has to stay where
    // it was built.
    ScopedLang lang{AppLang::en};
    std::vector<std::vector<std::string>> handed;
    BucketEditor editor;

    explicit Editor(std::vector<std::string> saved, bool shortForm = false, Endpoints endpoints = {})
        : editor(
              std::move(saved),
              [this](std::vector<std::string> list) -> QCoro::Task<> {
                  // The action never suspends, so a test can read the recorded list straight after
                  // the click or key press.
                  handed.push_back(std::move(list));
                  co_return;
              },
              shortForm, endpoints) {}

    QString error() {
        // Most tests never show the editor, so isVisible would be false even for an error that is
        // set. isVisibleTo looks only at the label's state inside the editor, and a hidden label
        // counts as no error.
        QLabel* label = named<QLabel>(editor, "bucketError");
        return label->isVisibleTo(&editor) ? label->text() : QString();
    }
    // Replaces the whole content of the field, unlike QTest::keyClicks, which adds to it.
    void type(const QString& text) { named<QLineEdit>(editor, "bucketInput")->setText(text); }
    std::vector<QString> rows() {
        std::vector<QString> out;
        for (QLabel* l : allNamed<QLabel>(editor, "bucketAddress"))
            out.push_back(l->text());
        return out;
    }
};

const QString kMustStart =
    "The address must start with \"gs://pubsite_prod_…\". Use the copy button in Play Console.";
} // namespace

TEST(BucketEditor, AddsWhatLooksLikeAReportsBucketExactlyAsTypedAndRefusesTheRest) {
    struct Case {
        std::vector<std::string> saved;
        QString typed;
        std::optional<std::string> stored; // none: refused
        QString error;
    };
    const std::vector<Case> cases = {
        {{}, kFullUri, kFullUri, {}},
        {{}, QString("  ") + kBare + "\t", kBare, {}},
        {{"pubsite_prod_rev_1"}, "pubsite_prod_rev_2", "pubsite_prod_rev_2", {}},
        {{kFullUri}, kBare, std::nullopt, "Already added."},
        {{kBare}, kFullUri, std::nullopt, "Already added."},
        {{}, "gs://my-bucket/stats/installs/", std::nullopt, kMustStart},
        {{}, "gs://pubsite_prod_/x", std::nullopt, kMustStart},
        {{}, "", std::nullopt, kMustStart},
        {{}, "   ", std::nullopt, kMustStart},
        {{}, "gs://PUBSITE_PROD_rev_1", std::nullopt, kMustStart},
    };
    for (const Case& c : cases) {
        Editor e(c.saved);
        e.type(c.typed);
        named<QPushButton>(e.editor, "addBucket")->click();
        if (c.stored) {
            // The new address goes to the end and the saved ones keep their order.
            std::vector<std::string> expected = c.saved;
            expected.push_back(*c.stored);
            ASSERT_EQ(e.handed.size(), 1u) << c.typed.toStdString();
            EXPECT_EQ(e.handed[0], expected);
            EXPECT_TRUE(named<QLineEdit>(e.editor, "bucketInput")->text().isEmpty());
        } else {
            EXPECT_TRUE(e.handed.empty()) << c.typed.toStdString();
            // A refused entry stays in the field untouched, spaces included, so that it can be
            // corrected.
            EXPECT_EQ(named<QLineEdit>(e.editor, "bucketInput")->text(), c.typed);
        }
        EXPECT_EQ(e.error(), c.error) << c.typed.toStdString();
    }
}

TEST(BucketEditor, EnterAddsAsTheButtonDoesAndTheErrorStaysUntilTheNextTry) {
    Editor e({});
    e.editor.show();
    QLineEdit* input = named<QLineEdit>(e.editor, "bucketInput");
    e.type("nope");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(e.error(), kMustStart);
    // Typing on after a refusal does not take the error away. Only the next attempt does, and here
    // that one succeeds.
    QTest::keyClicks(input, "still typing");
    EXPECT_EQ(e.error(), kMustStart);
    e.type(kFullUri);
    // Key_Return above is the main key and Key_Enter the one on the number pad; both have to add.
    QTest::keyClick(input, Qt::Key_Enter);
    EXPECT_EQ(e.error(), "");
    ASSERT_EQ(e.handed.size(), 1u);
    EXPECT_EQ(e.handed[0], std::vector<std::string>{kFullUri});
}

TEST(BucketEditor, ListsTheSavedBucketsAndRemovingOneDropsEveryEqualEntry) {
    Editor e({"pubsite_prod_1", "pubsite_prod_2", "pubsite_prod_1"});
    EXPECT_EQ(e.rows(), (std::vector<QString>{"pubsite_prod_1", "pubsite_prod_2", "pubsite_prod_1"}));
    auto removes = allNamed<QPushButton>(e.editor, "removeBucket");
    ASSERT_EQ(removes.size(), 3u);
    EXPECT_EQ(removes[2]->toolTip(), "Remove");
    // The third row is clicked, but its address is also in the first. Both entries go, which
    // leaves only "pubsite_prod_2".
    removes[2]->click();
    ASSERT_EQ(e.handed.size(), 1u);
    EXPECT_EQ(e.handed[0], std::vector<std::string>{"pubsite_prod_2"});

    // The saved list comes back through the settings; the rows follow it, and what is typed stays.
    e.type("half typed");
    // The action of this test only records the list, so the test itself plays the part of the
    // settings and gives the list back.
    e.editor.setBuckets(e.handed[0]);
    EXPECT_EQ(e.rows(), std::vector<QString>{"pubsite_prod_2"});
    EXPECT_EQ(named<QLineEdit>(e.editor, "bucketInput")->text(), "half typed");
}

TEST(BucketEditor, ShortFormLeavesOutTheIntroductionAndOpenPageGoesToPlayConsole) {
    const QString intro =
        "Install numbers come from Play's reports bucket. Add one address per developer account.";
    auto texts = [](const QWidget& w) {
        std::vector<QString> out;
        for (QLabel* l : w.findChildren<QLabel*>())
            out.push_back(l->text());
        return out;
    };
    Endpoints endpoints;
    // A local address stands in for Play Console, so the check below shows that the page's path is
    // added to the configured endpoint.
    endpoints.playConsole = "http://127.0.0.1:9/play";
    Editor longForm({}, false, endpoints), shortForm({}, true, endpoints);
    const auto longTexts = texts(longForm.editor);
    EXPECT_EQ(std::count(longTexts.begin(), longTexts.end(), intro), 1);
    const auto shortTexts = texts(shortForm.editor);
    EXPECT_EQ(std::count(shortTexts.begin(), shortTexts.end(), intro), 0);

    // Has to exist before the click, so that the address is recorded.
    UrlRecorder browser;
    named<QPushButton>(shortForm.editor, "openReportsPage")->click();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0].toString(),
              "http://127.0.0.1:9/play/console/developers/download-reports/statistics");
}

TEST(BucketEditor, OnTheOverviewCardAFailedSaveIsToldAtTheFootOfTheWindow) {
    Shown s(R"({"language":"en"})", 2);
    QWidget* card = named<QWidget>(s.shell(), "installsSetupCard");
    // A folder now holds the name of the temporary file that the settings are written through, so
    // opening it as a file fails. The message is expected to contain that name.
    ASSERT_TRUE(QDir(s.dashboard.files.dir()).mkdir("settings.json.tmp")); // the settings cannot be saved
    named<QLineEdit>(*card, "bucketInput")->setText("pubsite_prod_111");
    QTest::keyClick(named<QLineEdit>(*card, "bucketInput"), Qt::Key_Return);
    // Saving runs on after the key press, so the message is waited for.
    ASSERT_TRUE(waitUntil([&] { return named<QLabel>(s.shell(), "footMessage")->isVisible(); }));
    EXPECT_NE(named<QLabel>(s.shell(), "footMessage")->text().indexOf("settings.json.tmp"), -1);
    // What was typed stays, to be added again once the settings can be saved.
    EXPECT_EQ(named<QLineEdit>(*card, "bucketInput")->text(), "pubsite_prod_111");
}
