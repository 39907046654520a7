#pragma once

#include "notify/UpdateInfo.h"

#include <QAbstractButton>

// The strip at the foot of the sidebar that announces a newer version and opens its download.
class UpdateBanner : public QAbstractButton {
    Q_OBJECT
public:
    explicit UpdateBanner(UpdateInfo update, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {270, 56}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    UpdateInfo update_;
};
