#pragma once

#include <QButtonGroup>
#include <QWidget>

enum class Icon : char16_t;

// A row of joined buttons of which exactly one is selected.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    // A text segment, or an icon segment whose tooltip names it.
    void addSegment(const QString& text);
    void addSegment(Icon icon, const QString& tooltip);
    void setCurrent(int index);
    int current() const { return group_.checkedId(); }

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QAbstractButton* add(QAbstractButton* b);
    QButtonGroup group_;
};
