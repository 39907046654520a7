/*
 * Builds a modal dialog that lists the shortcuts in four titled panels, two by two, with a row of
 * key caps for each shortcut. The constructor makes the whole content once from what Shortcuts
 * returns. Each row gets an object name derived from its enum value, and line() later finds the
 * row by that same name, so no table of rows is kept.
 */
#include "ui/shell/ShortcutsSheet.h"

#include "present/Casing.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/TextLabel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One key as a key cap.
QLabel* keyCap(const QString& text, QWidget* parent) {
    auto* cap = textLabel(text, 12, Theme::text, QFont::DemiBold, parent);
    cap->setObjectName(QStringLiteral("keyCap"));
    cap->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 5px;"
                                      " padding: 2px 7px; }")
                           .arg(Theme::raised.name(), Theme::line.name()));
    return cap;
}

// The constructor sets this name and line() searches for it, so both must take it from here; an
// enum value of 3 gives "shortcut3".
QString lineName(Shortcut s) {
    return QStringLiteral("shortcut%1").arg(static_cast<int>(s));
}
} // namespace

ShortcutsSheet::ShortcutsSheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr2("Klavye kısayolları", "Keyboard shortcuts"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(textLabel(windowTitle(), 18, Theme::text, QFont::Bold, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    const ShortcutGroup groups[] = {ShortcutGroup::general, ShortcutGroup::navigation, ShortcutGroup::reviews,
                                    ShortcutGroup::replies};
    // The index places the panels in two columns: g / 2 is the row and g % 2 the column, so
    // reviews, at index 2, goes to row 1, column 0.
    for (int g = 0; g < 4; ++g) {
        auto* lines = new QWidget;
        auto* rows = new QVBoxLayout(lines);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        for (Shortcut s : Shortcuts::all()) {
            if (Shortcuts::group(s) != groups[g]) continue;
            auto* line = new QWidget(lines);
            line->setObjectName(lineName(s));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            auto* what = textLabel(Shortcuts::text(s), 13, Theme::text, QFont::Normal, line);
            row->addWidget(what, 1);
            const QStringList keys = Shortcuts::keyTexts(s);
            for (const QString& key : keys) {
                // In a series the ellipsis is not a key to press, so it is drawn as plain grey
                // text instead of a cap.
                if (Shortcuts::isSeries(s) && key == QStringLiteral("…"))
                    row->addWidget(textLabel(key, 12, Theme::grey, QFont::Normal, line));
                else
                    row->addWidget(keyCap(key, line));
            }
            // Read as one: what it does, then its keys.
            line->setAccessibleName(QStringLiteral("%1: %2").arg(
                Shortcuts::text(s),
                keys.join(Shortcuts::isSeries(s) ? QStringLiteral(" ") : QStringLiteral(", "))));
            rows->addWidget(line);
        }
        rows->addStretch();
        auto* panel = new Panel(lines, upperCase(Shortcuts::groupTitle(groups[g])));
        panel->setAccessibleName(Shortcuts::groupTitle(groups[g]));
        grid->addWidget(panel, g / 2, g % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The panels were made without naming a parent; adding the grid to the dialog's layout makes
    // them its children, and line() searches only among those.
    column->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton(tr2("Kapat", "Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("closeShortcuts"));
    close->setAccessibleName(close->text());
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

// Null when the shortcut's group is none of the four in the constructor.
QWidget* ShortcutsSheet::line(Shortcut s) const {
    return findChild<QWidget*>(lineName(s));
}
