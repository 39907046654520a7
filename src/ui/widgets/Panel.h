#pragma once

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

// The dark rounded card every page is built from, with an optional title row.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* content, const QString& title = {}, QWidget* trailing = nullptr,
                   QMargins padding = {16, 16, 16, 16}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
