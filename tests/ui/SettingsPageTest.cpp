#include "ui/settings/SettingsPage.h"
#include "sandbox/AppStoreService.h"
#include "store/AscCredentials.h"
#include "store/Settings.h"
#include "ui/FileDialogs.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/UrlRecorder.h"
#include "ui/settings/AppStoreSection.h"
#include "ui/setup/SetupScreen.h"
#include "ui/theme/Text.h"
#include "ui/widgets/Switch.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The settings page over the real controller, signed in to the sandbox in a fresh data folder.
namespace {
SettingsPage& openSettings(Shell& shell) {
    named<QToolButton>(shell, "settingsButton")->click();
    return *named<SettingsPage>(shell, "settingsPage");
}

Settings savedSettings(const Shown& s) {
    return Settings::fromJson(s.dashboard.files.readNow("settings.json"));
}

bool idle(const Shown& s) {
    return !s.dashboard.controller->state().refreshing;
}

QString shownError(const QWidget& section) {
    const QLabel* error = named<QLabel>(section, "ascError");
    return error->isVisibleTo(&section) ? error->text() : QString();
}

void writeFile(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

QAbstractButton* segment(const QWidget& page, const QString& text) {
    for (QAbstractButton* b : named<QWidget>(page, "languages")->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    throw std::logic_error("no segment " + text.toStdString());
}
} // namespace

TEST(SettingsPage, GearPushesThePageAndBackOrEscapeReturnsToTheShellAsItWas) {
    Shown s(R"({"language":"en"})", 2);
    Shell& shell = s.shell();
    const AppData& first = s.dashboard.controller->state().snapshot->apps[0];
    shell.open(first.app.packageName);
    QWidget* frame = named<QWidget>(shell, "frame");

    SettingsPage& page = openSettings(shell);
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(frame->isVisible());
    // The keyboard starts on the language in force, and everything it can reach says what it is.
    auto* focused = qobject_cast<QAbstractButton*>(page.focusWidget());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(), "English");
    int reachable = 0;
    for (QWidget* w : page.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&page) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        ++reachable;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    EXPECT_GE(reachable, 18);

    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_FALSE(findNamed<SettingsPage>(shell, "settingsPage"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(shell.openApp(), first.app.packageName);
    EXPECT_EQ(named<QLabel>(shell, "pageTitle")->text(), qs(first.app.title));

    SettingsPage& again = openSettings(shell);
    named<QPushButton>(again, "backButton")->click();
    EXPECT_FALSE(findNamed<SettingsPage>(shell, "settingsPage"));
    EXPECT_TRUE(frame->isVisible());
}

TEST(SettingsPage, SwitchesStoreTheirValueAtOnceAndStartNoRefresh) {
    Shown s(R"({"language":"en"})", 2);
    SettingsPage& page = openSettings(s.shell());
    const DateTime before = s.dashboard.controller->state().snapshot->at;
    for (const char* name : {"notifications", "readConsole"}) {
        Switch* toggle = named<Switch>(page, name);
        EXPECT_TRUE(toggle->isChecked()) << name;
        for (bool on : {false, true}) {
            toggle->setFocus();
            QTest::keyClick(toggle, Qt::Key_Return);
            QApplication::processEvents();
            const Settings saved = savedSettings(s);
            EXPECT_EQ(std::string(name) == "notifications" ? saved.notifications : saved.readConsole, on)
                << name;
            EXPECT_EQ(toggle->isChecked(), on) << name;
            EXPECT_TRUE(idle(s));
        }
    }
    EXPECT_EQ(s.dashboard.controller->state().snapshot->at, before);
}

TEST(SettingsPage, ChoosingALanguageStoresItAndRebuildsTheWindowWithoutThePage) {
    Shown s(R"({"language":"system"})", 2);
    SettingsPage& page = openSettings(s.shell());
    EXPECT_TRUE(segment(page, L10n::isTr() ? "Sistem" : "System")->isChecked());
    segment(page, "Türkçe")->click();
    ASSERT_TRUE(waitUntil([&] { return savedSettings(s).language == "tr"; }));
    QApplication::processEvents();
    EXPECT_FALSE(findNamed<SettingsPage>(s.shell(), "settingsPage"));
    EXPECT_EQ(named<QToolButton>(s.shell(), "settingsButton")->toolTip(), "Ayarlar (Ctrl+,)");
}

TEST(SettingsPage, AppStoreKeyFromAP8FileConnectsAndDisconnectsThroughTheForm) {
    Shown s(R"({"language":"en"})", 2);
    const sandbox::AppStoreKey key = s.dashboard.sandbox.appStore().issueKey();
    QTemporaryDir picked;
    const QString keyName = "AuthKey_" + qs(key.keyId) + ".p8";
    writeFile(picked.filePath(keyName), key.p8);
    SettingsPage& page = openSettings(s.shell());
    QWidget& section = *named<AppStoreSection>(page, "appStoreSection");
    QPushButton* connect = named<QPushButton>(section, "connectAppStore");

    // Refused before anything is sent while the key id and the file are missing.
    named<QLineEdit>(section, "issuerId")->setText(qs("  " + key.issuer + " "));
    connect->click();
    EXPECT_EQ(shownError(section), "Issuer ID, Key ID and the .p8 file are required.");
    EXPECT_FALSE(s.dashboard.files.exists("asc.json"));

    // The file's name gives the empty key id.
    named<QPushButton>(section, "chooseP8")->click();
    choose(fileDialog(s.window, "p8Dialog"), picked.filePath(keyName));
    ASSERT_TRUE(waitUntil([&] { return named<QPushButton>(section, "chooseP8")->text() == keyName; }));
    EXPECT_EQ(named<QLineEdit>(section, "keyId")->text(), qs(key.keyId));
    named<QLineEdit>(section, "vendorNumber")->setText(qs(key.vendor));

    connect->click();
    EXPECT_EQ(connect->text(), "Checking…");
    EXPECT_FALSE(connect->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return s.dashboard.controller->state().hasAppStore; }));
    EXPECT_TRUE(named<QWidget>(section, "ascConnected")->isVisible());
    EXPECT_FALSE(named<QWidget>(section, "ascForm")->isVisible());
    // As tall as the connected line, not as the form behind it.
    EXPECT_LT(section.sizeHint().height(), named<QWidget>(section, "ascForm")->sizeHint().height() / 2);
    const auto stored = AscCredentials::fromJson(s.dashboard.files.readNow("asc.json"));
    EXPECT_EQ(stored, (AscCredentials{key.issuer, key.keyId, key.p8, key.vendor}));
    ASSERT_TRUE(waitUntil([&] { return idle(s); }));

    // Disconnecting brings the form back as it was left.
    named<QPushButton>(section, "disconnectAppStore")->click();
    EXPECT_TRUE(named<QWidget>(section, "ascForm")->isVisible());
    EXPECT_EQ(named<QLineEdit>(section, "issuerId")->text(), qs("  " + key.issuer + " "));
    EXPECT_EQ(named<QPushButton>(section, "chooseP8")->text(), keyName);
    EXPECT_EQ(connect->text(), "Connect");
    EXPECT_FALSE(s.dashboard.files.exists("asc.json"));
    ASSERT_TRUE(waitUntil([&] { return idle(s); }));
}

TEST(SettingsPage, KeyFilesThatCannotServeAreRefusedWithTheirReasonAndTheFormKeepsItsValues) {
    Shown s(R"({"language":"en"})", 2);
    QTemporaryDir picked;
    writeFile(picked.filePath("AuthKey_ABC123.p8"),
              "-----BEGIN PRIVATE KEY-----\nSGVsbG8=\n-----END PRIVATE KEY-----\n");
    writeFile(picked.filePath("other.p8"),
              "-----BEGIN PRIVATE KEY-----\nSGVsbG8=\n-----END PRIVATE KEY-----\n");
    writeFile(picked.filePath("huge.p8"), std::string(2 << 20, 'A'));
    SettingsPage& page = openSettings(s.shell());
    QWidget& section = *named<AppStoreSection>(page, "appStoreSection");
    QLineEdit* keyId = named<QLineEdit>(section, "keyId");
    auto pick = [&](const QString& name) {
        named<QPushButton>(section, "chooseP8")->click();
        choose(fileDialog(s.window, "p8Dialog"), picked.filePath(name));
        QApplication::processEvents();
    };

    // A name of another form fills nothing; a typed key id is never replaced.
    pick("other.p8");
    EXPECT_EQ(keyId->text(), "");
    keyId->setText("MINE");
    pick("AuthKey_ABC123.p8");
    EXPECT_EQ(keyId->text(), "MINE");

    // A file too large to be a key is not read at all.
    pick("huge.p8");
    EXPECT_EQ(shownError(section), "The file is too large: huge.p8");
    EXPECT_EQ(named<QPushButton>(section, "chooseP8")->text(), "AuthKey_ABC123.p8");

    named<QLineEdit>(section, "issuerId")->setText("issuer");
    QTest::keyClick(named<QLineEdit>(section, "issuerId"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return named<QPushButton>(section, "connectAppStore")->isEnabled(); }));
    EXPECT_EQ(shownError(section), "The .p8 file doesn't look like an App Store Connect API key.");
    EXPECT_EQ(named<QLineEdit>(section, "issuerId")->text(), "issuer");
    EXPECT_EQ(keyId->text(), "MINE");
    EXPECT_FALSE(s.dashboard.files.exists("asc.json"));
    EXPECT_FALSE(s.dashboard.controller->state().hasAppStore);
}

TEST(SettingsPage, BucketsAreAddedAndRemovedThroughTheController) {
    Shown s(R"({"language":"en"})", 2);
    SettingsPage& page = openSettings(s.shell());
    QWidget& editor = *named<QWidget>(page, "bucketEditor");
    const std::string uri = "gs://pubsite_prod_rev_0123456789/stats/installs/";
    named<QLineEdit>(editor, "bucketInput")->setText(qs("  " + uri));
    QTest::keyClick(named<QLineEdit>(editor, "bucketInput"), Qt::Key_Return);
    EXPECT_EQ(savedSettings(s).buckets, std::vector<std::string>{uri});
    ASSERT_TRUE(waitUntil([&] { return idle(s); }));
    auto rows = allNamed<QLabel>(editor, "bucketAddress");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->text(), qs(uri));
    EXPECT_TRUE(page.isVisible());

    named<QPushButton>(editor, "removeBucket")->click();
    EXPECT_TRUE(savedSettings(s).buckets.empty());
    ASSERT_TRUE(waitUntil([&] { return idle(s); }));
    EXPECT_TRUE(allNamed<QLabel>(editor, "bucketAddress").empty());
}

TEST(SettingsPage, SignOutAndChangeOfClientCloseThePageForTheWizard) {
    struct Case {
        const char* button;
        Phase phase;
        bool clientKept;
    };
    for (const Case& c :
         {Case{"signOut", Phase::needsSignIn, true}, Case{"changeClient", Phase::needsClient, false}}) {
        Shown s(R"({"language":"en"})", 2);
        SettingsPage& page = openSettings(s.shell());
        named<QPushButton>(page, c.button)->click();
        ASSERT_TRUE(waitUntil([&] { return s.dashboard.controller->state().phase == c.phase; })) << c.button;
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(s.window.findChild<SetupScreen*>()) << c.button;
        EXPECT_FALSE(s.window.findChild<SettingsPage*>()) << c.button;
        EXPECT_FALSE(s.dashboard.files.exists("token.json")) << c.button;
        EXPECT_EQ(s.dashboard.files.exists("client.json"), c.clientKept) << c.button;
    }
}

TEST(SettingsPage, LinksOpenTheirPagesOnTheConfiguredHosts) {
    Shown s(R"({"language":"en"})", 2);
    SettingsPage& page = openSettings(s.shell());
    const Endpoints& e = s.dashboard.controller->endpoints();
    const std::vector<std::pair<const char*, std::string>> links = {
        {"websiteLink", e.productSite + "/tallymere/"},
        {"privacyLink", e.productSite + "/tallymere/privacy/"},
        {"termsLink", e.productSite + "/tallymere/terms/"},
        {"createAscKey", e.appStoreConnectWeb + "/access/integrations/api"},
        {"openReportsPage", e.playConsole + "/console/developers/download-reports/statistics"},
    };
    UrlRecorder browser;
    for (const auto& [name, url] : links) {
        named<QPushButton>(page, name)->click();
        ASSERT_FALSE(browser.opened.empty()) << name;
        EXPECT_EQ(browser.opened.back().toString().toStdString(), url) << name;
    }
    EXPECT_EQ(browser.opened.size(), links.size());
}

namespace {
std::vector<std::string> shownReplies(const QWidget& editor) {
    std::vector<std::string> out;
    for (QWidget* row : allNamed<QWidget>(editor, "savedReply"))
        if (row->isVisibleTo(&editor))
            out.push_back(named<QLabel>(*row, "savedReplyText")->text().toStdString());
    return out;
}

QPushButton* rowButton(const QWidget& editor, int row, const char* name) {
    return named<QPushButton>(*allNamed<QWidget>(editor, "savedReply").at(static_cast<std::size_t>(row)),
                              name);
}
} // namespace

TEST(SettingsPage, SavedRepliesAreAddedEditedReorderedAndRemovedIntoTheSettingsFile) {
    Shown s(R"({"language":"en"})", 2);
    SettingsPage& page = openSettings(s.shell());
    QWidget& editor = *named<QWidget>(page, "savedRepliesEditor");
    QLabel* note = named<QLabel>(editor, "savedRepliesNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_NE(note->text().indexOf("{author}"), -1);
    EXPECT_NE(note->text().indexOf("{app}"), -1);
    QPlainTextEdit* field = named<QPlainTextEdit>(editor, "savedReplyField");

    // Buttons are pressed from the keyboard, as the page lets Enter press the focused one.
    const auto press = [&](QPushButton* b) {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
    };
    using Replies = std::vector<std::string>;
    struct Step {
        const char* button;
        int row;           // -1: the add button
        const char* typed; // replaces the field's text, then saved with Ctrl+Enter
        Replies stored;
        const char* focused; // the control the keyboard is left on, in the row acted on
    };
    const Step steps[] = {
        {"addSavedReply", -1, "Thanks {author}!", {"Thanks {author}!"}, "addSavedReply"},
        {"addSavedReply",
         -1,
         "Fixed in {app} 2.1.\nPlease update.",
         {"Thanks {author}!", "Fixed in {app} 2.1.\nPlease update."},
         "addSavedReply"},
        {"addSavedReply",
         -1,
         "  Kept  as typed ",
         {"Thanks {author}!", "Fixed in {app} 2.1.\nPlease update.", "  Kept  as typed "},
         "addSavedReply"},
        {"moveReplyDown",
         0,
         nullptr,
         {"Fixed in {app} 2.1.\nPlease update.", "Thanks {author}!", "  Kept  as typed "},
         "moveReplyDown"},
        {"moveReplyUp",
         2,
         nullptr,
         {"Fixed in {app} 2.1.\nPlease update.", "  Kept  as typed ", "Thanks {author}!"},
         "moveReplyUp"},
        {"moveReplyDown",
         1,
         nullptr,
         {"Fixed in {app} 2.1.\nPlease update.", "Thanks {author}!", "  Kept  as typed "},
         "moveReplyUp"},
        {"editReply",
         1,
         "Thanks a lot, {author}!",
         {"Fixed in {app} 2.1.\nPlease update.", "Thanks a lot, {author}!", "  Kept  as typed "},
         "editReply"},
        {"removeReply", 0, nullptr, {"Thanks a lot, {author}!", "  Kept  as typed "}, "removeReply"},
        {"removeReply", 1, nullptr, {"Thanks a lot, {author}!"}, "removeReply"},
    };
    for (const Step& step : steps) {
        const std::string what = std::string(step.button) + " " + std::to_string(step.row);
        QPushButton* b =
            step.row < 0 ? named<QPushButton>(editor, step.button) : rowButton(editor, step.row, step.button);
        press(b);
        if (step.typed) {
            ASSERT_TRUE(field->isVisible()) << what;
            EXPECT_EQ(page.focusWidget(), field) << what;
            if (step.row >= 0) {
                EXPECT_EQ(field->toPlainText().toStdString(),
                          savedSettings(s).replies.at(std::size_t(step.row)))
                    << what;
            }
            field->selectAll();
            const QStringList lines = QString::fromUtf8(step.typed).split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0) QTest::keyClick(field, Qt::Key_Return);
                QTest::keyClicks(field, lines[i]);
            }
            QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        }
        ASSERT_TRUE(waitUntil([&] { return savedSettings(s).replies == step.stored; })) << what;
        EXPECT_EQ(s.dashboard.controller->state().settings.replies, step.stored) << what;
        EXPECT_EQ(shownReplies(editor), step.stored) << what;
        EXPECT_FALSE(field->isVisible()) << what;
        EXPECT_FALSE(note->isVisible()) << what;
        const int row = step.row < 0 ? -1
                                     : step.row + (std::string(step.button) == "moveReplyDown" ? 1
                                                   : std::string(step.button) == "moveReplyUp" ? -1
                                                                                               : 0);
        QWidget* expected =
            std::string(step.focused) == "addSavedReply"
                ? named<QPushButton>(editor, "addSavedReply")
                : rowButton(editor, std::min<int>(row, static_cast<int>(step.stored.size()) - 1),
                            step.focused);
        EXPECT_EQ(page.focusWidget(), expected) << what;
    }
    // The reply dialog's keys beside each reply.
    EXPECT_EQ(named<QLabel>(editor, "savedReplyKey")->text(), "Ctrl+1");

    // Escape in the open field or on its buttons closes it without saving and leaves the page open.
    for (const char* from : {"savedReplyField", "saveSavedReply", "cancelSavedReply"}) {
        press(named<QPushButton>(editor, "editReply"));
        field->setPlainText("Changed my mind");
        QWidget* focus = named<QWidget>(editor, from);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(field->isVisible()) << from;
        EXPECT_TRUE(page.isVisible()) << from;
        EXPECT_EQ(page.focusWidget(), named<QPushButton>(editor, "editReply")) << from;
        EXPECT_EQ(shownReplies(editor), Replies{"Thanks a lot, {author}!"}) << from;
        EXPECT_EQ(savedSettings(s).replies, Replies{"Thanks a lot, {author}!"}) << from;
    }

    press(named<QPushButton>(editor, "removeReply"));
    ASSERT_TRUE(waitUntil([&] { return savedSettings(s).replies.empty(); }));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(shownReplies(editor).empty());
}

TEST(SettingsPage, AFailedSaveOfTheRepliesIsToldAndLeavesTheListAsItWas) {
    const std::vector<std::string> before{"First", "Second"};
    struct Case {
        const char* button;
        int row;
        const char* typed;
    };
    const Case cases[] = {
        {"addSavedReply", -1, "Third"}, {"editReply", 1, "Second, changed"}, {"moveReplyDown", 0, nullptr},
        {"moveReplyUp", 1, nullptr},    {"removeReply", 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.button) + " " + std::to_string(c.row);
        Shown s(R"({"language":"en","replies":["First","Second"]})", 2);
        SettingsPage& page = openSettings(s.shell());
        QWidget& editor = *named<QWidget>(page, "savedRepliesEditor");
        ASSERT_EQ(shownReplies(editor), before) << what;
        ASSERT_TRUE(QDir(s.dashboard.files.dir()).mkdir("settings.json.tmp")); // the settings cannot be saved
        (c.row < 0 ? named<QPushButton>(editor, c.button) : rowButton(editor, c.row, c.button))->click();
        QPlainTextEdit* field = named<QPlainTextEdit>(editor, "savedReplyField");
        if (c.typed) {
            field->setPlainText(c.typed);
            named<QPushButton>(editor, "saveSavedReply")->click();
        }
        ASSERT_TRUE(waitUntil([&] { return named<QLabel>(s.shell(), "footMessage")->isVisible(); })) << what;
        EXPECT_NE(named<QLabel>(s.shell(), "footMessage")->text().indexOf("settings.json.tmp"), -1) << what;
        EXPECT_EQ(shownReplies(editor), c.row == 1 && c.typed ? std::vector<std::string>{"First"} : before)
            << what;
        EXPECT_EQ(s.dashboard.controller->state().settings.replies, before) << what;
        EXPECT_EQ(savedSettings(s).replies, before) << what;
        // What was typed stays in its open field, to be saved once the settings can be.
        EXPECT_EQ(field->isVisible(), c.typed != nullptr) << what;
        if (c.typed) {
            EXPECT_EQ(field->toPlainText(), c.typed) << what;
            ASSERT_TRUE(QDir(s.dashboard.files.dir()).rmdir("settings.json.tmp"));
            named<QPushButton>(editor, "saveSavedReply")->click();
            ASSERT_TRUE(waitUntil([&] { return savedSettings(s).replies != before; })) << what;
            EXPECT_EQ(shownReplies(editor), savedSettings(s).replies) << what;
        }
    }
}
