#pragma once

#include "core/Records.h"

#include <QWidget>

// The small round mark that tells a Google Play app from an App Store app.
class PlatformBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 18;
    explicit PlatformBadge(StorePlatform platform, QWidget* parent = nullptr);
    static QString name(StorePlatform platform);
    static void paint(QPainter& p, const QRectF& box, StorePlatform platform);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StorePlatform platform_;
};
