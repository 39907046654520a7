/*
 * Paints the wizard's step list and turns clicks on it into page requests. The rail keeps no page
 * number of its own: a click emits `pageChosen`, and the look of the entries and the bar changes
 * when `showPage` is called back with the page now shown. That call passes a `StepLook` to each
 * entry and a fraction to the progress bar, which store it and schedule a repaint.
 */
#include "ui/setup/SetupRail.h"

#include "ui/artwork/Artwork.h"
#include "ui/settings/LangSwitch.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
enum class StepLook { done, current, later };

// One step of the list: a round badge and the label, the current one highlighted.
class RailEntry : public QAbstractButton {
public:
    RailEntry(int index, const QString& label, QWidget* parent) : QAbstractButton(parent), index_(index) {
        setText(label);
        setAccessibleName(label);
        setFixedHeight(40);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Sets the accessible description along with the look, because the state is otherwise told by
    // colour and badge alone.
    void setLook(StepLook look) {
        look_ = look;
        setAccessibleDescription(look == StepLook::done      ? tr2("tamamlandı", "done")
                                 : look == StepLook::current ? tr2("şu anki adım", "current step")
                                                             : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The current step keeps its full fill whether or not it is enabled; the fainter hover
        // fill needs an enabled entry, so a locked step does not look clickable.
        if (look_ == StepLook::current || (isEnabled() && underMouse())) {
            p.setPen(Qt::NoPen);
            p.setBrush(look_ == StepLook::current ? Theme::raised : Theme::alpha(Theme::raised, 0.6));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 8, 8);
        }
        if (hasFocus()) {
            p.setPen(QPen(Theme::blue, 1.5));
            p.setBrush(Qt::NoBrush);
            // Inset by one pixel more than the fill, so the 1.5 pixel pen is not cut off at the
            // widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, -3), 8, 8);
        }
        // With the fixed height of 40 the 24 pixel badge starts at y = 8, which centres it.
        const QRectF badge(10, (height() - 24) / 2.0, 24, 24);
        if (look_ == StepLook::done) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(Theme::green, 0.18));
            p.drawEllipse(badge);
            Icons::paint(p, badge.adjusted(4, 4, -4, -4), Icon::check, Theme::green);
        } else {
            const QColor ink = look_ == StepLook::current ? Theme::blue : Theme::grey;
            p.setPen(QPen(Theme::alpha(ink, 0.6), 1));
            p.setBrush(look_ == StepLook::current ? Theme::alpha(Theme::blue, 0.15) : Qt::transparent);
            // The half-pixel inset puts the 1 pixel outline on whole pixels and keeps it inside
            // the badge square.
            p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
            p.setPen(ink);
            p.setFont(Theme::font(12, QFont::Bold));
            // The number is the zero-based page index, so the first step shows 0 and the last 5,
            // in line with the footer's "Step 1 of 5" on page 1.
            p.drawText(badge, Qt::AlignCenter, QString::number(index_));
        }
        p.setPen(look_ == StepLook::later ? Theme::grey : Theme::text);
        p.setFont(Theme::font(14, look_ == StepLook::current ? QFont::Bold : QFont::Normal));
        // The badge ends at x = 34, so the text starts at 46 and stops 8 pixels before the right
        // edge. Longer labels are elided to that width, measured with the font set just above.
        const QRectF text(badge.right() + 12, 0, width() - badge.right() - 20, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(this->text(), Qt::ElideRight, int(text.width())));
    }

private:
    int index_;
    StepLook look_ = StepLook::later;
};

// The thin bar under the steps, green over the rail's line colour.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget* parent) : QWidget(parent) { setFixedHeight(6); }
    // Expects a fraction from 0 to 1 and does not clamp it; 0.4 is announced as "Progress 40%".
    void setFraction(double f) {
        fraction_ = f;
        setAccessibleName(tr2("İlerleme %1%", "Progress %1%").arg(qRound(f * 100)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::line);
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(Theme::green);
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 3, 3);
    }

private:
    double fraction_ = 0;
};
} // namespace

// Entries start out as `later` and the bar at 0, so `showPage` has to be called once before the
// rail reflects a page.
SetupRail::SetupRail(DashboardController& controller, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setupRail"));
    setFixedWidth(270);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 20);
    column->setSpacing(4);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(10);
    auto* logo = new QLabel(this);
    logo->setPixmap(Artwork::logo(32));
    brand->addWidget(logo);
    brand->addWidget(textLabel(QStringLiteral("Tallymere"), 18, Theme::text, QFont::Bold, this));
    brand->addStretch();
    column->addLayout(brand);
    column->addSpacing(6);
    column->addWidget(textLabel(tr2("Kurulum · yaklaşık 5 dakika", "Setup · about 5 minutes"), 13,
                                Theme::grey, QFont::Normal, this));
    column->addSpacing(18);

    // The order must match the page numbers of `setupPage`, since the loop index becomes both the
    // badge number and the page sent by `pageChosen`.
    const QString labels[] = {tr2("Hoş geldin", "Welcome"),          tr2("Proje oluştur", "Create a project"),
                              tr2("API'leri aç", "Enable the APIs"), tr2("Onay ekranı", "Consent screen"),
                              tr2("İstemci dosyası", "Client file"), tr2("Giriş yap", "Sign in")};
    for (int i = 0; i < 6; ++i) {
        auto* entry = new RailEntry(i, labels[i], this);
        entry->setObjectName(QStringLiteral("railStep%1").arg(i));
        connect(entry, &QAbstractButton::clicked, this, [this, i] {
            // Entry 5 emits nothing even if it were enabled; `showPage` disables it as well.
            if (i < 5) emit pageChosen(i);
        });
        entries_.push_back(entry);
        column->addWidget(entry);
    }
    column->addStretch();
    progress_ = new ProgressBar(this);
    column->addWidget(progress_);
    column->addSpacing(16);
    column->addWidget(new LangSwitch(controller, this));
}

void SetupRail::showPage(int page, bool clickable) {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        // The cast holds because the constructor puts nothing but `RailEntry` objects into
        // `entries_`; the header can only name the base class, as `RailEntry` is local to this
        // file.
        auto* entry = static_cast<RailEntry*>(entries_[i]);
        // For page 3, entries 0 to 2 become done, 3 current, and 4 and 5 later.
        entry->setLook(i < page ? StepLook::done : i == page ? StepLook::current : StepLook::later);
        // The sign-in entry is never a way in: only a client file leads there.
        entry->setEnabled(clickable && i < 5);
        entry->setCursor(entry->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Dividing by 5.0 avoids integer division, which would leave the bar empty until page 5. Page
    // 2 gives 0.4, and the sign-in page fills the bar.
    static_cast<ProgressBar*>(progress_)->setFraction(page / 5.0);
}

void SetupRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::surface);
}
