/*
 * Sets up a wrapping label that shows its text literally, with 16 pixels of room above and below.
 */
#include "ui/widgets/EmptyNote.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

EmptyNote::EmptyNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(13));
    setLabelColor(this, Theme::grey);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(0, 16, 0, 16);
}
