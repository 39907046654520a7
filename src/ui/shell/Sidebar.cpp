/*
 * Lays out the left column of the window and turns clicks in it into signals. showApps() is the
 * entry for data: it stores the metrics and what is open, sets the two navigation entries and the
 * count of unanswered reviews, refills the list and swaps the update banner. Typing in the search
 * field, folding a group and setCollapsed() go through rebuildList(), which feeds the model from
 * the stored state. Choosing an entry or an app does not itself switch the highlight; it emits a
 * signal, and the highlight follows at the next showApps() call.
 */
#include "ui/shell/Sidebar.h"

#include "ui/artwork/AppIcon.h"
#include "ui/artwork/Artwork.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/UpdateBanner.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppMenu.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/RowChoice.h"
#include "ui/widgets/SearchField.h"
#include "ui/widgets/Shortcuts.h"
#include "ui/widgets/TextLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// A navigation entry with an icon, highlighted while its page is shown, and a count when it has one.
class NavItem : public QAbstractButton {
public:
    NavItem(Icon icon, const QString& text, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(36);
    }

    // Shown beside the text; the accessible name says what it counts.
    void setCount(std::int64_t count, const QString& counted) {
        count_ = count;
        // The pill is only painted, so a screen reader learns the count from this name; at 0 the
        // name goes back to the plain text.
        setAccessibleName(count > 0 ? QStringLiteral("%1, %2").arg(text(), counted) : text());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(isChecked() ? Theme::raised : Theme::alpha(Theme::raised, 0.55));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
        }
        Icons::paint(p, QRectF(12, (height() - 20) / 2.0, 20, 20), icon_,
                     isChecked() ? Theme::blue : Theme::grey);
        p.setPen(Theme::text);
        p.setFont(Theme::font(14, isChecked() ? QFont::Bold : QFont::Normal));
        p.drawText(rect().adjusted(44, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (count_ > 0) {
            const QString n = QString::number(count_);
            const QFont font = Theme::font(11, QFont::DemiBold);
            const qreal w = QFontMetricsF(font).horizontalAdvance(n) + 12;
            // The pill grows to the left from 12 pixels inside the right edge: in an entry 250
            // wide, a pill of 20 runs from 218 to 238.
            const QRectF pill(width() - 12 - w, height() / 2.0 - 9, w, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(Theme::blue, 0.2));
            p.drawRoundedRect(pill, 9, 9);
            p.setFont(font);
            p.setPen(Theme::blue);
            p.drawText(pill, Qt::AlignCenter, n);
        }
        if (hasFocus()) {
            p.setPen(QPen(Theme::alpha(Theme::blue, 0.6), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 1.5, -2.5, -1.5), 8, 8);
        }
    }

private:
    Icon icon_;
    std::int64_t count_ = 0;
};
} // namespace

Sidebar::Sidebar(QWidget* parent) : QWidget(parent), model_(this) {
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(this);
    column_ = new QVBoxLayout(top);
    column_->setContentsMargins(10, 18, 10, 8);
    column_->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 6);
    header->setSpacing(10);
    auto* logo = new QLabel(top);
    logo->setPixmap(Artwork::logo(28));
    logo->setFixedSize(28, 28);
    header->addWidget(logo);
    header->addWidget(textLabel(QStringLiteral("Tallymere"), 20, Theme::text, QFont::ExtraBold, top), 1);
    column_->addLayout(header);

    overview_ = new NavItem(Icon::dashboard, tr2("Genel bakış", "Overview"), top);
    connect(overview_, &QAbstractButton::clicked, this, [this] {
        // A checkable button has already flipped its state when clicked arrives. This puts back
        // the state that matches the page on screen, so a click on the entry already shown does
        // not remove its highlight.
        overview_->setChecked(!openId_ && !inboxOpen_);
        emit open(std::nullopt);
    });
    column_->addWidget(overview_);
    inbox_ = new NavItem(Icon::rateReview, tr2("Yorumlar", "Reviews"), top);
    inbox_->setObjectName(QStringLiteral("inboxItem"));
    inbox_->setToolTip(tr2("Tüm uygulamaların yorumları", "The reviews of every app"));
    connect(inbox_, &QAbstractButton::clicked, this, [this] {
        inbox_->setChecked(inboxOpen_);
        emit openInbox();
    });
    column_->addWidget(inbox_);

    search_ =
        searchField(tr2("Uygulama ara", "Search apps"), Shortcuts::keys(Shortcut::searchApps).front(), top);
    search_->setObjectName(QStringLiteral("appSearch"));
    clear_ = search_->addAction(Icons::icon(Icon::close, 16, Theme::grey), QLineEdit::TrailingPosition);
    clear_->setText(tr2("Aramayı temizle", "Clear search"));
    clear_->setToolTip(clear_->text());
    clear_->setVisible(false);
    nameIconButtons(*search_);
    connect(clear_, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.trimmed().isEmpty());
        rebuildList();
    });
    column_->addWidget(search_);
    outer->addWidget(top);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    outer->addLayout(body, 1);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("appList"));
    list_->setModel(&model_);
    list_->setItemDelegate(new SidebarDelegate(model_, list_));
    AppIcon::repaintOnArrival(*list_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setAccessibleName(tr2("Uygulamalar", "Apps"));
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setCursor(Qt::PointingHandCursor);
    onRowChosen(list_, [this](const QModelIndex& i) { clicked(i.row()); });
    onAppMenu(
        list_,
        [this](const QModelIndex& i) {
            // Header rows carry no app, so they give an empty id instead of reading r.app.
            const auto& r = model_.row(i.row());
            return r.header ? std::string() : r.app->app.packageName;
        },
        [this](const std::string& id, const QPoint& at) { emit menuRequested(id, at); });
    body->addWidget(list_, 1);

    noMatches_ = new EmptyNote(tr2("Eşleşen uygulama yok", "No matching apps"), this);
    noMatches_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    body->addWidget(noMatches_, 1);
}

// The metrics must not be null, as they are read at once. What is open is stored before the
// rebuild because rebuildList() passes openId_ on to the model.
void Sidebar::showApps(std::shared_ptr<const Metrics> metrics, std::optional<std::string> openId,
                       bool inboxOpen, const std::optional<UpdateInfo>& update) {
    metrics_ = std::move(metrics);
    openId_ = std::move(openId);
    inboxOpen_ = inboxOpen;
    overview_->setChecked(!openId_ && !inboxOpen_);
    inbox_->setChecked(inboxOpen_);
    std::int64_t unanswered = 0;
    for (const AppData& app : metrics_->snapshot().apps)
        unanswered += metrics_->unanswered(app);
    // The member is a QAbstractButton because NavItem is local to this file; the cast holds as the
    // constructor created a NavItem.
    static_cast<NavItem*>(inbox_)->setCount(
        unanswered, unanswered == 1 ? tr2("1 cevaplanmamış yorum", "1 unanswered review")
                                    : tr2("%1 cevaplanmamış yorum", "%1 unanswered reviews").arg(unanswered));
    rebuildList();
    // An unchanged update keeps the banner that is there. Deleting a null banner does nothing, and
    // a deleted one leaves the layout by itself; the new one goes last, below the list.
    if (update != update_) {
        update_ = update;
        delete banner_;
        banner_ = update ? new UpdateBanner(*update, this) : nullptr;
        if (banner_) layout()->addWidget(banner_);
    }
}

void Sidebar::focusSearch() {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

void Sidebar::rebuildList() {
    // The search text and the folded groups can be set before the first showApps(); they are kept
    // and used once there are metrics.
    if (!metrics_) return;
    // Resetting the model can move the view, so the position is read before and put back after;
    // the scroll bar limits the value to its range.
    const int scroll = list_->verticalScrollBar()->value();
    model_.rebuild(metrics_, search_->text(), collapsed_, openId_);
    list_->setVisible(!model_.noMatches());
    noMatches_->setVisible(model_.noMatches());
    list_->verticalScrollBar()->setValue(scroll);
}

void Sidebar::toggle(AppStatus status) {
    // erase() returns 0 when the group was not folded, and then it is added. During a search the
    // model shows every group open, so the change is seen only once the search is cleared.
    if (!collapsed_.erase(status)) collapsed_.insert(status);
    rebuildList();
    emit collapsedChanged(collapsed_);
}

void Sidebar::setCollapsed(std::set<AppStatus> collapsed) {
    // Unlike toggle(), this emits nothing, so restoring a saved state is not reported as a change.
    collapsed_ = std::move(collapsed);
    rebuildList();
}

void Sidebar::clicked(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const auto& r = model_.row(row);
    // toggle() and the slots of open() may rebuild the rows that r refers to; both take their
    // argument by value, so nothing is read from r afterwards.
    if (r.header)
        toggle(r.status);
    else
        emit open(r.app->app.packageName);
}
