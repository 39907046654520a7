#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A page that scrolls vertically through a column of panels on the window's background.
class ScrollPage : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollPage(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};
