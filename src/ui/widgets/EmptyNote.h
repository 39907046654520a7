#pragma once

#include <QLabel>

// A quiet grey text centred where a list or chart has nothing to show.
class EmptyNote : public QLabel {
    Q_OBJECT
public:
    explicit EmptyNote(const QString& text, QWidget* parent = nullptr);
};
