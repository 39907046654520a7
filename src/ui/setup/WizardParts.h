#pragma once

#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

// The pieces the set-up pages are built from.
namespace WizardParts {

// A large title over a grey subtitle.
QWidget* header(const QString& title, const QString& subtitle, QWidget* parent);

// One instruction: every part between ‹ and › shows as a small key-like chip.
QLabel* line(const QString& text, QWidget* parent);

// One numbered instruction and what follows it inside the panel, if anything.
struct Click {
    QString text;
    QWidget* below = nullptr;
};
// A panel of instructions numbered 1, 2, 3 in small badges.
QWidget* clicks(const std::vector<Click>& lines, QWidget* parent);

// "{label}: " in grey, the value in bold and selectable, and a button that copies it; `copied` is told
// the value, to confirm it.
QWidget* copyValue(const QString& label, const QString& value, std::function<void(const QString&)> copied,
                   QWidget* parent);

enum class NoteKind { info, warning };
// A tinted box with an icon and a text.
QWidget* note(NoteKind kind, const QString& text, QWidget* parent);

// Button looks beyond the filled default, set as a style property.
enum class ButtonKind { filled, green, outlined, text };
QPushButton* button(const QString& label, ButtonKind kind, QWidget* parent);
// A filled button that opens `url` in the default browser.
QPushButton* openButton(const QString& label, const QUrl& url, ButtonKind kind, QWidget* parent);

} // namespace WizardParts
