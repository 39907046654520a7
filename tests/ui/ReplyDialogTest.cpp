/*
 * Checks the dialog that answers a review: how saved replies are filled in and inserted, the
 * length limit, its keys, and how an existing answer is edited. Most tests use a fixture that puts
 * the dialog over a bare controller with chosen saved replies, then work through its field, menu
 * and keyboard. A saved reply passes through fill(), which replaces the placeholders, before it
 * goes in at the cursor, cut to the room left. Two tests use the full window over the sandbox, one
 * to publish an update and the other to save pictures.
 */
#include "ui/app/ReplyDialog.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/ShellFixture.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/app/AppPage.h"
#include "ui/settings/SettingsPage.h"
#include "ui/shell/TopBar.h"
#include "ui/theme/Text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
const PlayApp kApp{"com.example.notes", "Notes Pro"};

// A review with two stars and fixed text; with no reply given it counts as unanswered, which
// decides whether the dialog opens to write or to edit.
Review review(std::string author, std::optional<std::string> reply = std::nullopt) {
    ReviewFields r;
    r.id = "r1";
    r.author = std::move(author);
    r.stars = 2;
    r.text = "Crashes when I open a note.";
    r.reply = std::move(reply);
    return r;
}

// The dialog over a controller whose settings hold the given saved replies, shown and active as the user
// would have it.
struct Dialog {
    // The first member, so the language is set before the dialog builds its texts and is restored
    // after everything else is gone.
    ScopedLang lang;
    StateController controller;
    // Turns null by itself if the dialog is deleted elsewhere, so the delete in the destructor
    // cannot free it twice.
    QPointer<ReplyDialog> dialog;

    explicit Dialog(std::vector<std::string> saved, const Review& r = review("Ayşe"), AppLang l = AppLang::en)
        : lang(l) {
        Settings settings;
        settings.replies = std::move(saved);
        // The settings have to be in place before the dialog is made, since its menu of saved
        // replies comes from them.
        controller.set({.settings = std::move(settings)});
        dialog = new ReplyDialog(controller, kApp, r);
        dialog->show();
        // Focus and shortcuts work only in the active window, so the keyboard tests need this.
        QApplication::setActiveWindow(dialog);
    }
    // The dialog was given a reference to the controller, so it is deleted here, before the
    // members go.
    ~Dialog() { delete dialog; }

    QPlainTextEdit& field() { return *dialog->field(); }
    QString text() { return field().toPlainText(); }
    // Puts the cursor at `at` with `selected` characters after it selected.
    void select(int at, int selected = 0) {
        // textCursor() returns a copy; moving it changes nothing in the field until
        // setTextCursor() hands it back.
        QTextCursor c = field().textCursor();
        c.setPosition(at);
        c.setPosition(at + selected, QTextCursor::KeepAnchor);
        field().setTextCursor(c);
    }
    QMenu& menu() { return *named<QMenu>(*dialog, "savedRepliesMenu"); }
};
} // namespace

TEST(ReplyDialog, SavedRepliesAreFilledWithTheReviewerAndTheApp) {
    struct Case {
        const char* saved;
        const char* author;
        const char* filled;
    };
    // The name is trimmed before use, and one of blanks only counts as no name. So "Dear {author}"
    // followed by a new line loses the space before the name but keeps the line break.
    const Case cases[] = {
        {"Thanks {author}!", "Ayşe", "Thanks Ayşe!"},
        {"Hi {author}, {app} 2.1 fixes it. Enjoy {app}!", " Ayşe ",
         "Hi Ayşe, Notes Pro 2.1 fixes it. Enjoy Notes Pro!"},
        // Without a name the words close up: no double space, no space before punctuation.
        {"Hi {author}, thanks for using {app}.", "", "Hi, thanks for using Notes Pro."},
        {"Thanks {author} for the review", "", "Thanks for the review"},
        {"{author} thanks a lot", "", "thanks a lot"},
        {"Dear {author}\nWe are on it.", "  ", "Dear\nWe are on it."},
        {"Thanks {author}", "", "Thanks"},
        {"Hi {author}!", "", "Hi!"},
        // A name is put in as it is, never read for placeholders of its own.
        {"Hi {author}", "{app}", "Hi {app}"},
        // Only the two placeholders are filled; everything else stays as typed.
        {"  {Author} {apps} {app}s  \n", "A", "  {Author} {apps} Notes Pros  \n"},
    };
    // The app is called "Notes Pro", so "{app}s" becomes "Notes Pros", while "{apps}" is no
    // placeholder and stays.
    for (const Case& c : cases)
        EXPECT_EQ(ReplyDialog::fill(c.saved, c.author, qs(kApp.title)), c.filled) << c.saved;
}

TEST(ReplyDialog, AChosenSavedReplyGoesInAtTheCursorAndTypingGoesOnFromIt) {
    Dialog d({"Hi {author}, {app} 2.1 fixes this.", "Sorry about that."});
    QPushButton* button = d.dialog->savedRepliesButton();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Saved replies");
    EXPECT_EQ(button->menu(), &d.menu());

    d.field().setPlainText("Hello. — The team");
    // Position 7 lies after "Hello. ", so the reply goes in right before the dash. No space is
    // added around it.
    d.select(7);
    d.menu().actions()[0]->trigger();
    EXPECT_EQ(d.text(), "Hello. Hi Ayşe, Notes Pro 2.1 fixes this.— The team");
    // Choosing from the menu has to leave the focus in the field, or the typing below would go
    // nowhere.
    EXPECT_EQ(d.dialog->focusWidget(), &d.field());
    QTest::keyClicks(&d.field(), " Thanks! ");
    EXPECT_EQ(d.text(), "Hello. Hi Ayşe, Notes Pro 2.1 fixes this. Thanks! — The team");

    // A selection gives way to it.
    d.select(0, 6);
    d.menu().actions()[1]->trigger();
    EXPECT_EQ(d.text(), "Sorry about that. Hi Ayşe, Notes Pro 2.1 fixes this. Thanks! — The team");
    // The size in code units equals the perceived length here, because this text has no character
    // made of several units.
    EXPECT_EQ(named<QLabel>(*d.dialog, "counter")->text(), QStringLiteral("%1/350").arg(d.text().size()));
}

TEST(ReplyDialog, ControlAndANumberInsertThatSavedReplyWhereverTheKeyboardIsInTheDialog) {
    // Ten replies, one more than there are keys from 1 to 9, to show what becomes of the last.
    std::vector<std::string> saved;
    for (int i = 1; i <= 10; ++i)
        saved.push_back("Reply " + std::to_string(i));
    // Starts with a blank line and spaces, which the menu entry has to skip, and holds an
    // ampersand, which a menu would take as the mark of an access key unless it is doubled.
    saved[2] = "\n  First line of three & more, long enough to need shortening in a menu\nsecond line";
    Dialog d(saved);

    // Each entry shows its first line, shortened, and its key; the tenth has none.
    const QList<QAction*> entries = d.menu().actions();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[0]->text(), "Reply 1");
    EXPECT_EQ(entries[2]->text(), "First line of three && more, long enough to need…");
    EXPECT_EQ(entries[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_3));
    EXPECT_EQ(entries[8]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_9));
    EXPECT_TRUE(entries[9]->shortcut().isEmpty());

    struct Case {
        QWidget* focus;
        Qt::Key key;
        QString inserted;
    };
    // The Cancel button's case shows that the keys belong to the whole dialog and not to the
    // field. Control and 0 stand for no reply, not for the tenth.
    const Case cases[] = {
        {&d.field(), Qt::Key_2, "Reply 2"},
        {&d.field(), Qt::Key_9, "Reply 9"},
        {named<QPushButton>(*d.dialog, "cancel"), Qt::Key_1, "Reply 1"},
        {&d.field(), Qt::Key_0, ""},
    };
    for (const Case& c : cases) {
        // Emptied each time, so the text afterwards is just what this key inserted.
        d.field().clear();
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key, Qt::ControlModifier);
        EXPECT_EQ(d.text(), c.inserted) << QKeySequence(c.key).toString().toStdString();
    }
}

TEST_F(ShellFixture, OverTheDashboardControlAndANumberInsertASavedReplyAndLeaveThePeriodAlone) {
    Settings settings;
    settings.replies = {"One", "Two"};
    Shell& s = show(ui_data::snapshotOf({ui_data::app("a.live", "Alpha")}), settings);
    // Records the periods chosen in the top bar; a key press that went past the dialog to the
    // window behind it would show up here.
    QSignalSpy periods(named<TopBar>(s, "topBar"), &TopBar::periodChosen);
    auto* dialog = new ReplyDialog(controller, kApp, review("Ayşe"), &s);
    // If closing deletes the dialog, this turns null and the delete at the end does nothing;
    // otherwise that delete removes it.
    QPointer<ReplyDialog> watch(dialog);
    dialog->open();
    QApplication::setActiveWindow(dialog);
    QTest::keyClick(dialog->field(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(dialog->field()->toPlainText(), "Two");
    EXPECT_TRUE(periods.isEmpty());
    dialog->close();
    delete watch;
}

TEST(ReplyDialog, AnInsertionNearTheLimitIsCutToWhatRemainsAndKeepsWhatWasWritten) {
    // Three emoji of two code units each and two joiners, so eight code units that a reader sees
    // as one character.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    // The first reply comes to 33 perceived characters once filled: 13 for "Thanks Ayşe! " and 20
    // families. That is too long for each of the first three cases.
    Dialog d({"Thanks {author}! " + family.repeated(20).toStdString(), "Short."});
    struct Case {
        int written;      // perceived characters already in the field
        int at, selected; // where the saved reply goes
        int reply;
        QString expected;
    };
    const QString a = QString(340, u'a');
    // The limit is 350. With 340 written, ten fit, and "Thanks Ayş" is exactly ten. With 330
    // written, twenty fit: 13 for the greeting leave room for seven families, and none may be cut
    // in half.
    const Case cases[] = {
        // Ten left at the end.
        {340, 340, 0, 0, a + "Thanks Ayş"},
        // In the middle: the text after the cursor is kept, the insertion is cut.
        {340, 10, 0, 0, a.left(10) + "Thanks Ayş" + a.mid(10)},
        // A family emoji counts once: seven of them fill the twenty left after the greeting.
        {330, 330, 0, 0, QString(330, u'a') + "Thanks Ayşe! " + family.repeated(7)},
        // Full: nothing goes in, unless a selection makes room.
        {350, 350, 0, 1, QString(350, u'a')},
        {350, 0, 6, 1, "Short." + QString(344, u'a')},
    };
    for (const Case& c : cases) {
        // The text is set anew for each case, which also clears what the case before it inserted.
        d.field().setPlainText(QString(c.written, u'a'));
        d.select(c.at, c.selected);
        d.dialog->insertSaved(c.reply);
        EXPECT_EQ(d.text(), c.expected) << c.written << " at " << c.at;
        // Measured in perceived characters on purpose: the case with the families holds 330 + 13 +
        // 56 = 399 code units and is still at the limit of 350.
        EXPECT_LE(ReplyDialog::perceivedLength(d.text()), ReplyDialog::kMaxLength);
    }
}

TEST(ReplyDialog, WithoutSavedRepliesTheButtonSaysWhereToAddThem) {
    struct Case {
        AppLang lang;
        QString text, tooltip;
    };
    const Case cases[] = {
        {AppLang::en, "Saved replies", "Add saved replies on the Settings page, under \"Saved replies\"."},
        {AppLang::tr, "Kayıtlı yanıtlar",
         "Kayıtlı yanıtları Ayarlar sayfasındaki \"Kayıtlı yanıtlar\" bölümünde ekleyebilirsin."},
    };
    for (const Case& c : cases) {
        // An empty list of saved replies leaves the button without a menu and disabled, so its
        // tooltip is what tells the user where to go.
        Dialog d({}, review("Ayşe"), c.lang);
        QPushButton* button = d.dialog->savedRepliesButton();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), c.text);
        EXPECT_EQ(button->toolTip(), c.tooltip);
        EXPECT_FALSE(button->menu());
        d.field().setFocus();
        // With no saved reply behind it the key must do nothing, and the digit must not be typed
        // either.
        QTest::keyClick(&d.field(), Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(d.text(), "");
    }
}

TEST(ReplyDialog, AReviewWithAnAnswerOpensItForEditing) {
    struct Case {
        AppLang lang;
        std::optional<std::string> reply;
        QString title, publish;
    };
    const Case cases[] = {
        {AppLang::en, std::nullopt, "Reply to review", "Publish"},
        {AppLang::en, "Thanks, fixed in 2.1.\nEnjoy!", "Edit reply", "Update"},
        {AppLang::tr, "Teşekkürler!", "Yanıtı düzenle", "Güncelle"},
        {AppLang::tr, std::nullopt, "Yoruma cevap ver", "Yayınla"},
    };
    for (const Case& c : cases) {
        Dialog d({"Saved"}, review("Ayşe", c.reply), c.lang);
        // An unanswered review has to open with an empty field, so its expected text is empty.
        const QString current = c.reply ? qs(*c.reply) : QString();
        EXPECT_EQ(d.dialog->windowTitle(), c.title);
        EXPECT_EQ(named<QPushButton>(*d.dialog, "publish")->text(), c.publish);
        EXPECT_EQ(d.text(), current);
        // The cursor has to be at the end; cursor positions count code units just as
        // QString::size() does, so the two can be compared directly.
        EXPECT_EQ(d.field().textCursor().position(), current.size());
        EXPECT_EQ(d.dialog->focusWidget(), &d.field());
        // Typing goes on at the end of the current answer.
        QTest::keyClicks(&d.field(), " 2");
        EXPECT_EQ(d.text(), current + " 2");
    }
}

TEST(ReplyDialog, UpdatingAnAnswerReplacesItOnTheStoreAndInTheSnapshot) {
    Shown s(R"({"language":"en"})", 2);
    const Snapshot& shown = *s.dashboard.controller->state().snapshot;
    const AppData* app = nullptr;
    const Review* answered = nullptr;
    // Takes the first Android review with a reply; once `answered` is set the condition fails for
    // the rest, so the loops run on without changing it.
    for (const AppData& a : shown.apps)
        for (const Review& r : a.reviews)
            if (!answered && a.app.platform == StorePlatform::android && r.reply()) {
                app = &a;
                answered = &r;
            }
    ASSERT_TRUE(answered) << "the sandbox has an answered Play review";
    // Copied as strings before publishing: the search further down goes through the controller's
    // snapshot of that moment and must not rest on pointers into the earlier one.
    const std::string id = answered->id(), package = app->app.packageName;
    auto* dialog = new ReplyDialog(*s.dashboard.controller, app->app, *answered, &s.window);
    QPointer<ReplyDialog> watch(dialog);
    dialog->open();
    EXPECT_EQ(dialog->field()->toPlainText(), qs(*answered->reply()));
    dialog->field()->setPlainText("Fixed for good in 2.2.");
    named<QPushButton>(*dialog, "publish")->click();
    // The event loop has not run since the click, so the button still shows that the update is
    // under way.
    EXPECT_EQ(named<QPushButton>(*dialog, "publish")->text(), "Updating…");
    // The dialog may be deleted or just hidden when it is done. The guarded pointer covers both
    // without touching a dialog that no longer exists.
    ASSERT_TRUE(waitUntil([&] { return !watch || !watch->isVisible(); }, 20000)) << "the dialog stayed open";
    EXPECT_EQ(s.dashboard.sandbox.publisher().replyOf(id), "Fixed for good in 2.2.");
    std::optional<std::string> recorded;
    // Asks the controller for its state again, since the new answer has to be in the snapshot it
    // holds now. If the review were not found, `recorded` would stay empty and the check below
    // would fail.
    for (const AppData& a : s.dashboard.controller->state().snapshot->apps)
        for (const Review& r : a.reviews)
            if (a.app.packageName == package && r.id() == id) recorded = r.reply();
    EXPECT_EQ(recorded, "Fixed for good in 2.2.");
}

TEST(Screens, SavedRepliesOnTheSettingsPageAndInTheReplyDialog) {
    for (const char* lang : {"en", "tr"}) {
        const bool tr = std::string(lang) == "tr";
        // A whole JSON array written as adjacent string pieces; it goes into the settings below
        // without quotes around it.
        const std::string replies =
            tr ? R"(["Merhaba {author}, yorumun için teşekkürler! {app} 2.1 sürümünde bu sorun giderildi.",)"
                 R"("Yaşadığın sorun için üzgünüz. Bize destek@example.com adresinden yazar mısın?",)"
                 R"("Güzel sözlerin için çok teşekkürler {author} 🙏"])"
               : R"(["Hi {author}, thanks for the review! {app} 2.1 fixes this.",)"
                 R"("Sorry about the trouble. Could you write to support@example.com so we can look into it?",)"
                 R"("Thank you so much for the kind words, {author} 🙏"])";
        Shown s(std::string(R"({"language":")") + lang + R"(","replies":)" + replies + "}");
        Shell& shell = s.shell();

        named<QToolButton>(shell, "settingsButton")->click();
        SettingsPage* page = named<SettingsPage>(shell, "settingsPage");
        QWidget* editor = named<QWidget>(*page, "savedRepliesEditor");
        // Opens the first saved reply for editing, so the picture shows the list and an open
        // editor together.
        allNamed<QPushButton>(*editor, "editReply").at(0)->click();
        QScrollBar* scroll = page->findChild<QScrollArea*>()->verticalScrollBar();
        // Brings the section holding the editor to the top of the view, with 16 pixels left above
        // it.
        scroll->setValue(editor->parentWidget()->y() - 16);
        settleImages();
        ASSERT_EQ(allNamed<QWidget>(*editor, "savedReply").size(), 3u);
        EXPECT_TRUE(named<QWidget>(*editor, "savedReplyEditor")->isVisible());
        // Taken while the editor is still open; it becomes the left half of the picture at the
        // end.
        const QPixmap settings = s.window.grab();
        // Leaves the editor without saving, so the replies offered in the dialog later are those
        // given in the settings.
        named<QPushButton>(*editor, "cancelSavedReply")->click();
        named<QPushButton>(*page, "backButton")->click();

        const Snapshot& shown = *s.dashboard.controller->state().snapshot;
        const AppData& app = shown.apps[0];
        shell.open(app.app.packageName);
        named<AppPage>(shell, "appPage")->tabs()->setCurrentIndex(AppPage::reviews);
        settleImages();
        // An app without reviews gets a made-up one, so the dialog can be shown either way.
        Review r = app.reviews.isEmpty() ? review("Ayşe Yılmaz") : app.reviews[0];
        // Clears the reply on this copy, so the dialog opens for a new answer and not for editing;
        // the snapshot's review is not meant to change.
        r.reply().reset();
        auto* dialog = new ReplyDialog(*s.dashboard.controller, app.app, r, &s.window);
        dialog->open();
        dialog->insertSaved(0);
        QPushButton* button = dialog->savedRepliesButton();
        QMenu* menu = button->menu();
        // popup() returns at once, where exec() would wait inside the menu and hold up the test.
        menu->popup(button->mapToGlobal(QPoint(0, button->height() + 2)));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        QApplication::processEvents();

        // The reply page with its dialog and open menu beside the settings page that keeps the replies.
        QPixmap replying = withDialog(s.window, *dialog);
        {
            // This painter must be finished before `replying` is drawn into another picture, which
            // is why it lives in a block of its own.
            QPainter p(&replying);
            // The menu is a window of its own and is not part of the grabbed dialog, so it is
            // drawn in separately. The offset takes the dialog to be centred in the picture and
            // puts the menu two pixels below its button, where popup() opened it.
            const QPoint dialogAt((replying.width() - dialog->width()) / 2,
                                  (replying.height() - dialog->height()) / 2);
            p.drawPixmap(dialogAt + button->mapTo(dialog, QPoint(0, button->height() + 2)), menu->grab());
        }
        QPixmap picture(settings.width() + replying.width(), settings.height());
        picture.fill(Qt::black);
        QPainter p(&picture);
        p.drawPixmap(0, 0, settings);
        p.drawPixmap(settings.width(), 0, replying);
        // The painting has to end before the picture is saved.
        p.end();
        save(picture, QStringLiteral("reply-templates-%1").arg(lang));
        EXPECT_EQ(menu->actions().size(), 3);
        menu->hide();
        // The window is the dialog's parent, so the dialog is deleted with it at the latest.
        dialog->close();
    }
}
