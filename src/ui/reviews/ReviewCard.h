#pragma once

#include "core/Records.h"

#include <QStyledItemDelegate>
#include <string>
#include <vector>

class QTextLayout;
class ReviewModel;

// Draws each review of the list as a card: in the inbox its app, then stars, author and details, the
// wrapped text, and the reply button or the reply given with its edit button; words the search found are
// highlighted. Heights are worked out once per review and width.
class ReviewCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 12; // between two cards

    explicit ReviewCard(const ReviewModel& model, QObject* parent = nullptr);

    // "7 Mar 14:05 · v2.1.0 · a52q · tr_TR": the time in local time, then what is known of the rest.
    static QString details(const Review& r);
    // Where the card's parts sit in the item's rectangle; the texts are laid out into `text` and `reply`
    // when given, for drawing, with what the search's `words` find in them highlighted. `app` is empty unless
    // the card names its app; `edit` unless it has a reply.
    struct Parts {
        QRectF card, app, header, text, reply, edit;
    };
    static Parts parts(const QRect& item, const Review& r, bool namesApp = false, QTextLayout* text = nullptr,
                       QTextLayout* reply = nullptr, const std::vector<std::string>& words = {});

    void forget(const std::vector<int>& storedIndexes);
    void forgetAll();

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // The reply button, or the edit button of a reply.
    void replyRequested(int row);
    // The app's name on a card of the inbox.
    void appRequested(int row);

private:
    const ReviewModel& model_;
    // Height per stored review at `width_`; 0 while unknown.
    mutable std::vector<int> heights_;
    mutable int width_ = -1;
};
