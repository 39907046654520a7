/*
 * Builds a modal list of failures once, in the constructor, from the vector it is given. Each
 * failure becomes a bold source label over its selectable message, stacked in a scroll area that
 * is sized to its content up to a limit. The texts are made during construction, so the dialog
 * does not follow later changes.
 */
#include "ui/shell/ErrorsDialog.h"

#include "present/FailureText.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ErrorsDialog::ErrorsDialog(const std::vector<SourceFailure>& errors, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr2("Alınamayan veriler", "Data that couldn't be fetched"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(textLabel(windowTitle(), 18, Theme::text, QFont::Bold, this));

    auto* list = new QWidget;
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 8, 0);
    entries->setSpacing(14);
    for (const SourceFailure& failure : errors) {
        // The labels have no parent yet; they get one when addLayout() joins this layout to the
        // list's.
        auto* entry = new QVBoxLayout;
        entry->setSpacing(4);
        entry->addWidget(textLabel(qs(sourceLabel(failure)), 14, Theme::text, QFont::DemiBold));
        auto* text = textLabel(qs(sourceMessage(failure)), 12, Theme::grey);
        text->setWordWrap(true);
        // Plain text, so that markup in a message is shown and not interpreted.
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        entry->addWidget(text);
        entries->addLayout(entry);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(windowTitle());
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(640);
    // As tall as the entries, up to a point; then it scrolls.
    const int needed = list->hasHeightForWidth() ? list->heightForWidth(640) : list->sizeHint().height();
    scroll->setFixedHeight(std::min(needed, 420));
    column->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton(tr2("Kapat", "Close"), QDialogButtonBox::AcceptRole);
    close->setAccessibleName(close->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}
