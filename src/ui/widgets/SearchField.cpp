#include "ui/widgets/SearchField.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

QLineEdit* searchField(const QString& hint, const QKeySequence& key, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setToolTip(withKey(hint, key));
    field->addAction(Icons::icon(Icon::search, 18, Theme::grey), QLineEdit::LeadingPosition)->setText(hint);
    return field;
}

void nameIconButtons(QLineEdit& field) {
    for (auto* b : field.findChildren<QToolButton*>())
        if (b->defaultAction()) b->setAccessibleName(b->defaultAction()->text());
}
