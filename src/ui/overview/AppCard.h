#pragma once

#include "present/Metrics.h"

#include <QVariantAnimation>
#include <QWidget>
#include <memory>

// The tile of one app in the overview's cards view: store graphic, identity, state and four figures.
class AppCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 250;
    static constexpr int kBannerHeight = 112;
    static constexpr int kHoverMs = 140;

    AppCard(const AppData& app, std::shared_ptr<const Metrics> metrics, QWidget* parent = nullptr);
    void setData(const AppData& app, std::shared_ptr<const Metrics> metrics);
    // Where the card rests; it lifts from there while hovered.
    void setRestGeometry(const QRect& r);
    QRect restGeometry() const { return rest_; }
    qreal hoverProgress() const { return progress_; }

    // One figure of the card: label, value and the value's colour.
    struct Stat {
        QString label;
        QString value;
        QColor color;
    };
    std::array<Stat, 4> stats() const;
    // "v1.4.0", else the bundle id, else the package name.
    static QString subtitle(const AppData& app, const Metrics& metrics);
    // "★ 4.3" with one decimal and a point in both languages; "—" without a rating.
    static QString rating(std::optional<double> stars);

signals:
    void clicked();
    // A right click, or the menu key while the card has the keyboard; `at` is global.
    void menuRequested(const QPoint& at);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void hover(bool on);
    void applyProgress(qreal t);
    QRectF chipBox() const;
    QRectF badgeBox() const;
    QString featureAddress() const;
    void paintBanner(QPainter& p, const QColor& status);
    void paintIdentity(QPainter& p);
    void paintStats(QPainter& p);

    const AppData* app_;
    std::shared_ptr<const Metrics> metrics_;
    AppStatus status_ = AppStatus::unknown;
    QRect rest_;
    qreal progress_ = 0;
    QVariantAnimation animation_;
};
