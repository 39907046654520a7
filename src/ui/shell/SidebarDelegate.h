#pragma once

#include <QStyledItemDelegate>

class SidebarModel;

// Draws the sidebar's group headers and app items, and explains their marks on hover.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;
    static constexpr int kItemHeight = 34;

    explicit SidebarDelegate(const SidebarModel& model, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where an app item shows its marks, given the item's rectangle.
    struct Marks {
        QRectF warning;
        QRectF pill;
    };
    Marks marks(const QRect& item, int row) const;
    // The explanation of the mark under `pos`, or empty.
    QString tipAt(const QRect& item, int row, QPointF pos) const;

private:
    void paintHeader(QPainter& p, const QRect& r, int row) const;
    void paintApp(QPainter& p, const QStyleOptionViewItem& option, int row) const;

    const SidebarModel& model_;
};
