#include "ui/widgets/RowChoice.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {
// Enter and Return on the view choose its current row.
class EnterChooses : public QObject {
public:
    EnterChooses(QAbstractItemView* view, std::function<void(const QModelIndex&)> chosen)
        : QObject(view), view_(view), chosen_(std::move(chosen)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (view_->currentIndex().isValid()) chosen_(view_->currentIndex());
        return true;
    }

private:
    QAbstractItemView* view_;
    std::function<void(const QModelIndex&)> chosen_;
};
} // namespace

void onRowChosen(QAbstractItemView* view, std::function<void(const QModelIndex&)> chosen) {
    view->installEventFilter(new EnterChooses(view, chosen));
    QObject::connect(view, &QAbstractItemView::clicked, view, std::move(chosen));
}
