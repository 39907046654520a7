#include "ui/shell/TopBar.h"

#include "present/format.h"
#include "ui/artwork/AppIcon.h"
#include "ui/shell/ErrorsDialog.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Shortcuts.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The errors button, with the number of failed sources on a badge.
class ErrorsButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    void setCount(int n) {
        count_ = n;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QToolButton::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QString text = QString::number(count_);
        const QFont font = Theme::font(10, QFont::Bold);
        const qreal w = std::max<qreal>(16, QFontMetricsF(font).horizontalAdvance(text) + 8);
        const QRectF badge(width() - w - 1, 1, w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::amber);
        p.drawRoundedRect(badge, 8, 8);
        p.setFont(font);
        p.setPen(Theme::background);
        p.drawText(badge, Qt::AlignCenter, text);
    }

private:
    int count_ = 0;
};
} // namespace

TopBar::TopBar(QWidget* parent) : QWidget(parent) {
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 7px; }"
                                 "QToolButton:hover { background: %1; }")
                      .arg(Theme::raised.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 20, 14);
    // The height of the app icon row, so opening an app does not move the page below.
    setFixedHeight(14 + 44 + 14);
    row->setSpacing(12);

    icon_ = new AppIcon(AppData{}, 44, this);
    row->addWidget(icon_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    title_ = new FittedLabel({}, 20, 20, Theme::text, QFont::Bold, this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    subtitle_ = new FittedLabel({}, 12, 12, Theme::grey, QFont::Normal, this);
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    names->addWidget(title_);
    names->addWidget(subtitle_);
    row->addLayout(names, 1);

    periods_ = new SegmentedControl(this);
    for (Range r : Range::all())
        periods_->addSegment(qs(r.label()));
    connect(periods_, &SegmentedControl::chosen, this,
            [this](int i) { emit periodChosen(Range::all()[static_cast<std::size_t>(i)]); });
    row->addWidget(periods_);

    auto* errors = new ErrorsButton(this);
    errors->setObjectName(QStringLiteral("errorsButton"));
    errors->setIcon(Icons::icon(Icon::error, 22, Theme::amber));
    errors->setIconSize({22, 22});
    errors->setFixedSize(42, 38);
    errors->setCursor(Qt::PointingHandCursor);
    errors_ = errors;
    connect(errors_, &QToolButton::clicked, this, [this] { showErrors(shownErrors_); });
    row->addWidget(errors_);

    auto* updated = new QVBoxLayout;
    updated->setSpacing(2);
    auto* caption = textLabel(tr2("Son güncelleme", "Last updated"), 11, Theme::grey, QFont::Normal, this);
    caption->setAlignment(Qt::AlignRight);
    updated_ = textLabel({}, 13, Theme::text, QFont::Normal, this);
    updated_->setAlignment(Qt::AlignRight);
    updated->addWidget(caption);
    updated->addWidget(updated_);
    row->addSpacing(8);
    row->addLayout(updated);

    refresh_ = button(Icon::refresh, tr2("Yenile", "Refresh"));
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    spinner_ = new Spinner(18, refresh_);
    spinner_->move((refresh_->width() - 18) / 2, (refresh_->height() - 18) / 2);
    spinner_->hide();
    connect(refresh_, &QToolButton::clicked, this, &TopBar::refreshRequested);
    addKeys(refresh_, Shortcut::refresh);
    row->addWidget(refresh_);
    export_ = button(Icon::download, tr2("CSV olarak dışa aktar", "Export as CSV"));
    export_->setObjectName(QStringLiteral("exportButton"));
    exportSpinner_ = new Spinner(18, export_);
    exportSpinner_->move((export_->width() - 18) / 2, (export_->height() - 18) / 2);
    exportSpinner_->hide();
    connect(export_, &QToolButton::clicked, this, &TopBar::exportRequested);
    addKeys(export_, Shortcut::exportCsv);
    row->addWidget(export_);
    auto* help = button(Icon::helpOutline, tr2("Klavye kısayolları", "Keyboard shortcuts"));
    help->setObjectName(QStringLiteral("shortcutsButton"));
    connect(help, &QToolButton::clicked, this, &TopBar::shortcutsRequested);
    // Its keys are the shell's, which answer over the settings page too.
    help->setToolTip(withKey(help->toolTip(), Shortcuts::keys(Shortcut::shortcuts).front()));
    row->addWidget(help);
    auto* settings = button(Icon::settings, tr2("Ayarlar", "Settings"));
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QToolButton::clicked, this, &TopBar::settingsRequested);
    addKeys(settings, Shortcut::settings);
    row->addWidget(settings);

    // Ctrl+1, 2 and 3 choose the periods in their order on the bar.
    const auto all = Range::all();
    for (std::size_t i = 0; i < all.size(); ++i)
        connect(Shortcuts::bind(Shortcuts::period(i), this), &QShortcut::activated, this,
                [this, range = all[i]] { emit periodChosen(range); });
}

void TopBar::addKeys(QToolButton* b, Shortcut shortcut) {
    connect(Shortcuts::bind(shortcut, this), &QShortcut::activated, b, [b] {
        if (b->isEnabled()) b->click();
    });
    b->setToolTip(withKey(b->toolTip(), Shortcuts::keys(shortcut).front()));
}

QToolButton* TopBar::button(Icon icon, const QString& tooltip) {
    auto* b = new QToolButton(this);
    b->setIcon(Icons::icon(icon, 22, Theme::text));
    b->setIconSize({22, 22});
    b->setFixedSize(38, 38);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void TopBar::showState(const AppData* openApp, const DashboardState& state, Range period,
                       const QString& title) {
    icon_->setVisible(openApp != nullptr);
    if (openApp) icon_->setApp(*openApp);
    title_->setText(openApp            ? qs(openApp->app.title)
                    : !title.isEmpty() ? title
                                       : tr2("Genel bakış", "Overview"));
    subtitle_->setVisible(openApp != nullptr);
    if (openApp) subtitle_->setText(qs(openApp->app.bundleId.value_or(openApp->app.packageName)));

    // The reviews of the inbox are not counted over a period.
    periods_->setVisible(title.isEmpty());
    const auto all = Range::all();
    periods_->setCurrent(static_cast<int>(std::find(all.begin(), all.end(), period) - all.begin()));

    shownErrors_ = state.snapshot ? state.snapshot->errors : std::vector<SourceFailure>{};
    const int n = static_cast<int>(shownErrors_.size());
    errors_->setVisible(n > 0);
    static_cast<ErrorsButton*>(errors_)->setCount(n);
    errors_->setToolTip(tr2("%1 kaynak alınamadı", "%1 sources failed").arg(n));
    errors_->setAccessibleName(errors_->toolTip());

    updated_->setText(state.snapshot ? fmtDateTime(state.snapshot->at) : QString());

    refresh_->setEnabled(!state.refreshing);
    refresh_->setIcon(state.refreshing ? QIcon() : Icons::icon(Icon::refresh, 22, Theme::text));
    spinner_->setVisible(state.refreshing);
}

void TopBar::setExporting(bool exporting) {
    export_->setEnabled(!exporting);
    export_->setIcon(exporting ? QIcon() : Icons::icon(Icon::download, 22, Theme::text));
    exportSpinner_->setVisible(exporting);
}

ErrorsDialog* TopBar::showErrors(const std::vector<SourceFailure>& errors) {
    auto* dialog = new ErrorsDialog(errors, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
