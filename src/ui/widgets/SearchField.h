#pragma once

#include <QKeySequence>
#include <QString>

class QLineEdit;
class QWidget;

// A search box behind a search icon: its hint names it for screen readers and, with the key that reaches it,
// in its tooltip.
QLineEdit* searchField(const QString& hint, const QKeySequence& key, QWidget* parent);
// Names the field's icon buttons after their actions, for screen readers; once every action is added.
void nameIconButtons(QLineEdit& field);
