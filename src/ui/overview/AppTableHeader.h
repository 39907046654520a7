#pragma once

#include "ui/overview/Sort.h"

#include <QLabel>
#include <QWidget>
#include <array>

class QAbstractButton;

// A plain table heading: small grey text on one line.
class HeadText : public QLabel {
    Q_OBJECT
public:
    explicit HeadText(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The heading line of the apps table; the sortable headings set the sort key.
class AppTableHeader : public QWidget {
    Q_OBJECT
public:
    explicit AppTableHeader(QWidget* parent = nullptr);
    void setSort(Sort sort);
    // The heading that sorts by `sort`.
    QAbstractButton* heading(Sort sort) const;

signals:
    void sortChosen(Sort sort);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    std::array<QWidget*, 9> cells_{};
};
