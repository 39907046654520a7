#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <optional>

class QPainter;
class QRectF;

// Code points of the Material Icons font for every icon role of the screens.
enum class Icon : char16_t {
    checkCircle = 0xe86c,
    hourglassTop = 0xea5b,
    noEntry = 0xe644,
    removeCircleOutline = 0xe15d,
    science = 0xea4b,
    editNote = 0xe745,
    visibilityOff = 0xe8f5,
    helpOutline = 0xe8fd,
    dashboard = 0xe871,
    search = 0xe8b6,
    close = 0xe5cd,
    warning = 0xe002,
    expandLess = 0xe5ce,
    expandMore = 0xe5cf,
    error = 0xe000,
    refresh = 0xe5d5,
    download = 0xf090,
    settings = 0xe8b8,
    vpnKey = 0xe0da,
    update = 0xe923,
    sort = 0xe164,
    arrowDropDown = 0xe5c5,
    gridView = 0xe9b0,
    viewList = 0xe8ef,
    star = 0xe838,
    starBorder = 0xe83a,
    cloud = 0xe2bd,
    arrowDownward = 0xe5db,
    lock = 0xe897,
    payments = 0xef63,
    timer = 0xe425,
    login = 0xea77,
    openInNew = 0xe89e,
    lightbulb = 0xe0f0,
    arrowBack = 0xe5c4,
    arrowForward = 0xe5c8,
    contentCopy = 0xe14d,
    description = 0xe873,
    check = 0xe5ca,
    translate = 0xe8e2,
    api = 0xf1b7,
    tune = 0xe429,
    reply = 0xe15e,
    bugReport = 0xe868,
    chevronRight = 0xe5cc,
    edit = 0xe3c9,
    rateReview = 0xe560,
};

// The icon font, read once from the resources, and icons drawn with it.
namespace Icons {
void paint(QPainter& p, const QRectF& box, Icon icon, const QColor& color);
// At the application's device pixel ratio unless told another.
QPixmap pixmap(Icon icon, int size, const QColor& color, std::optional<qreal> scale = std::nullopt);
// Normal and disabled looks, for buttons.
QIcon icon(Icon icon, int size, const QColor& color);
} // namespace Icons
