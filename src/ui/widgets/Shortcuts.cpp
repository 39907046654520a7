#include "ui/widgets/Shortcuts.h"

#include "present/Range.h"
#include "ui/theme/Text.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {
// Ours first, then what the platform adds for the same command (⌘R on a Mac, Ctrl+R on GNOME).
QList<QKeySequence> withStandard(QList<QKeySequence> ours, QKeySequence::StandardKey standard) {
    for (const QKeySequence& k : QKeySequence::keyBindings(standard))
        if (!ours.contains(k)) ours.append(k);
    return ours;
}

QKeySequence key(QKeyCombination k) {
    return QKeySequence(k);
}

QString periodText(Range r) {
    return tr2("Dönem: %1", "Period: %1").arg(qs(r.label()));
}
} // namespace

namespace Shortcuts {

const std::vector<Shortcut>& all() {
    static const std::vector<Shortcut> list = {
        Shortcut::refresh,     Shortcut::exportCsv,    Shortcut::settings,      Shortcut::shortcuts,
        Shortcut::copyFigure,  Shortcut::quit,         Shortcut::searchApps,    Shortcut::period7,
        Shortcut::period28,    Shortcut::period90,     Shortcut::back,          Shortcut::nextTab,
        Shortcut::previousTab, Shortcut::appMenu,      Shortcut::findReviews,   Shortcut::clearReviewSearch,
        Shortcut::copyReview,  Shortcut::answerReview, Shortcut::openReviewApp, Shortcut::answerFromInbox,
        Shortcut::savedReply,  Shortcut::sendReply,    Shortcut::closeReply,    Shortcut::saveSavedReply,
    };
    return list;
}

QList<QKeySequence> keys(Shortcut s) {
    switch (s) {
    case Shortcut::refresh:
        return withStandard({key(Qt::Key_F5), key(Qt::CTRL | Qt::Key_R)}, QKeySequence::Refresh);
    case Shortcut::exportCsv:
        return {key(Qt::CTRL | Qt::Key_E)};
    case Shortcut::settings:
        return withStandard({key(Qt::CTRL | Qt::Key_Comma)}, QKeySequence::Preferences);
    case Shortcut::shortcuts:
        return withStandard({key(Qt::Key_F1), key(Qt::CTRL | Qt::Key_Slash)}, QKeySequence::HelpContents);
    case Shortcut::copyFigure:
    case Shortcut::copyReview:
        return QKeySequence::keyBindings(QKeySequence::Copy);
    case Shortcut::quit:
        return withStandard({key(Qt::CTRL | Qt::Key_Q)}, QKeySequence::Quit);
    case Shortcut::searchApps:
        return {key(Qt::CTRL | Qt::Key_K)};
    case Shortcut::period7:
        return {key(Qt::CTRL | Qt::Key_1)};
    case Shortcut::period28:
        return {key(Qt::CTRL | Qt::Key_2)};
    case Shortcut::period90:
        return {key(Qt::CTRL | Qt::Key_3)};
    case Shortcut::back:
        // Not the platform's whole Back: Backspace there would leave a page while a list has the keyboard.
        return {key(Qt::Key_Escape), key(Qt::ALT | Qt::Key_Left)};
    case Shortcut::nextTab:
        return {key(Qt::CTRL | Qt::Key_Tab), key(Qt::CTRL | Qt::Key_PageDown)};
    case Shortcut::previousTab:
        return {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), key(Qt::CTRL | Qt::Key_PageUp)};
    case Shortcut::appMenu:
        return {key(Qt::Key_Menu), key(Qt::SHIFT | Qt::Key_F10)};
    case Shortcut::findReviews:
        return QKeySequence::keyBindings(QKeySequence::Find);
    case Shortcut::clearReviewSearch:
    case Shortcut::closeReply:
        return {key(Qt::Key_Escape)};
    case Shortcut::answerReview:
    case Shortcut::openReviewApp:
        return {key(Qt::Key_Return)};
    case Shortcut::answerFromInbox:
    case Shortcut::sendReply:
    case Shortcut::saveSavedReply:
        return {key(Qt::CTRL | Qt::Key_Return)};
    case Shortcut::savedReply: {
        QList<QKeySequence> series;
        for (int i = 0; i < 9; ++i)
            series.append(key(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        return series;
    }
    }
    return {};
}

bool isSeries(Shortcut s) {
    return s == Shortcut::savedReply;
}

ShortcutGroup group(Shortcut s) {
    switch (s) {
    case Shortcut::refresh:
    case Shortcut::exportCsv:
    case Shortcut::settings:
    case Shortcut::shortcuts:
    case Shortcut::copyFigure:
    case Shortcut::quit:
        return ShortcutGroup::general;
    case Shortcut::searchApps:
    case Shortcut::period7:
    case Shortcut::period28:
    case Shortcut::period90:
    case Shortcut::back:
    case Shortcut::nextTab:
    case Shortcut::previousTab:
    case Shortcut::appMenu:
        return ShortcutGroup::navigation;
    case Shortcut::findReviews:
    case Shortcut::clearReviewSearch:
    case Shortcut::copyReview:
    case Shortcut::answerReview:
    case Shortcut::openReviewApp:
    case Shortcut::answerFromInbox:
        return ShortcutGroup::reviews;
    case Shortcut::savedReply:
    case Shortcut::sendReply:
    case Shortcut::closeReply:
    case Shortcut::saveSavedReply:
        return ShortcutGroup::replies;
    }
    return ShortcutGroup::general;
}

QString text(Shortcut s) {
    switch (s) {
    case Shortcut::refresh:
        return tr2("Verileri yenile", "Refresh the data");
    case Shortcut::exportCsv:
        return tr2("Gösterilen rakamları CSV olarak dışa aktar", "Export the figures shown as CSV");
    case Shortcut::settings:
        return tr2("Ayarları aç", "Open the settings");
    case Shortcut::shortcuts:
        return tr2("Klavye kısayollarını göster", "Show the keyboard shortcuts");
    case Shortcut::copyFigure:
        return tr2("Odaktaki rakamı kopyala", "Copy the focused figure");
    case Shortcut::quit:
        return tr2("Tallymere'den çık", "Quit Tallymere");
    case Shortcut::searchApps:
        return tr2("Uygulama ara", "Search apps");
    case Shortcut::period7:
        return periodText(Range::d7);
    case Shortcut::period28:
        return periodText(Range::d28);
    case Shortcut::period90:
        return periodText(Range::d90);
    case Shortcut::back:
        return tr2("Geri dön", "Go back");
    case Shortcut::nextTab:
        return tr2("Sonraki sekme", "Next tab");
    case Shortcut::previousTab:
        return tr2("Önceki sekme", "Previous tab");
    case Shortcut::appMenu:
        return tr2("Listedeki uygulamanın menüsü", "Menu of the app in a list");
    case Shortcut::findReviews:
        return tr2("Yorumlarda ara", "Search reviews");
    case Shortcut::clearReviewSearch:
        return tr2("Yorum aramasını temizle", "Clear the review search");
    case Shortcut::copyReview:
        return tr2("Yorumun metnini kopyala", "Copy the review's text");
    case Shortcut::answerReview:
        return tr2("Cevapla (uygulamanın yorumları)", "Reply (an app's reviews)");
    case Shortcut::openReviewApp:
        return tr2("Yorumun uygulamasını aç (tüm yorumlar)", "Open the review's app (all reviews)");
    case Shortcut::answerFromInbox:
        return tr2("Cevapla (tüm yorumlar)", "Reply (all reviews)");
    case Shortcut::savedReply:
        return tr2("Kayıtlı bir yanıtı ekle", "Insert a saved reply");
    case Shortcut::sendReply:
        return tr2("Cevabı gönder", "Send the reply");
    case Shortcut::closeReply:
        return tr2("Göndermeden kapat", "Close without sending");
    case Shortcut::saveSavedReply:
        return tr2("Kayıtlı yanıtı kaydet (ayarlar)", "Save a saved reply (settings)");
    }
    return {};
}

QString groupTitle(ShortcutGroup g) {
    switch (g) {
    case ShortcutGroup::general:
        return tr2("Genel", "General");
    case ShortcutGroup::navigation:
        return tr2("Gezinme", "Navigation");
    case ShortcutGroup::reviews:
        return tr2("Listeler ve yorumlar", "Lists and reviews");
    case ShortcutGroup::replies:
        return tr2("Cevap penceresi ve kayıtlı yanıtlar", "Reply dialog and saved replies");
    }
    return {};
}

QStringList keyTexts(Shortcut s) {
    const QList<QKeySequence> list = keys(s);
    QStringList out;
    if (list.isEmpty()) return out;
    if (isSeries(s)) {
        out << list.front().toString(QKeySequence::NativeText) << QStringLiteral("…")
            << list.back().toString(QKeySequence::NativeText);
        return out;
    }
    for (const QKeySequence& k : list) {
        // Shift+Tab arrives as Backtab, a name no keyboard has.
        const QKeyCombination c = k[0];
        const QKeySequence shown = c.key() == Qt::Key_Backtab
                                       ? QKeySequence(QKeyCombination(c.keyboardModifiers(), Qt::Key_Tab))
                                       : k;
        const QString t = shown.toString(QKeySequence::NativeText);
        if (!out.contains(t)) out << t;
    }
    return out;
}

Shortcut period(std::size_t index) {
    const Shortcut periods[] = {Shortcut::period7, Shortcut::period28, Shortcut::period90};
    return periods[index];
}

QShortcut* bind(Shortcut s, QWidget* parent, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(parent);
    shortcut->setKeys(keys(s));
    shortcut->setContext(context);
    return shortcut;
}

bool matches(Shortcut s, const QKeyEvent* e) {
    int k = e->key();
    if (k == Qt::Key_Enter) k = Qt::Key_Return;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return keys(s).contains(QKeySequence(QKeyCombination(mods, Qt::Key(k))));
}

} // namespace Shortcuts
