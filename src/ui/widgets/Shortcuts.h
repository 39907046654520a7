#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <Qt>
#include <cstddef>
#include <vector>

class QKeyEvent;
class QShortcut;
class QWidget;

// What a key does somewhere in the app.
enum class Shortcut {
    refresh,
    exportCsv,
    settings,
    shortcuts,
    copyFigure,
    quit,
    searchApps,
    period7,
    period28,
    period90,
    back,
    nextTab,
    previousTab,
    appMenu,
    findReviews,
    clearReviewSearch,
    copyReview,
    answerReview,
    openReviewApp,
    answerFromInbox,
    savedReply,
    sendReply,
    closeReply,
    saveSavedReply,
};

enum class ShortcutGroup { general, navigation, reviews, replies };

// Every key the app answers to, in one place: the code binds these keys and the shortcuts sheet lists them,
// so the two cannot tell different stories.
namespace Shortcuts {
// In the order the sheet lists them.
const std::vector<Shortcut>& all();
// The first key is the one a tooltip names. The conventional keys of the platform come after ours.
QList<QKeySequence> keys(Shortcut s);
// The keys form one series (Ctrl+1 to Ctrl+9), shown as its first and last.
bool isSeries(Shortcut s);
ShortcutGroup group(Shortcut s);
// In the language in force.
QString text(Shortcut s);
QString groupTitle(ShortcutGroup g);
// Each key as the platform writes it ("Ctrl+R", "⌘R"); a series as its first, "…" and its last.
QStringList keyTexts(Shortcut s);

// The keys that choose the periods, in the order of `Range::all()`.
Shortcut period(std::size_t index);
// A shortcut answering to every key of `s` while `parent`'s window (or `context`) has the keyboard.
QShortcut* bind(Shortcut s, QWidget* parent, Qt::ShortcutContext context = Qt::WindowShortcut);
// Whether a key press is one of the keys of `s`; Enter on the keypad counts as Return.
bool matches(Shortcut s, const QKeyEvent* e);
} // namespace Shortcuts
