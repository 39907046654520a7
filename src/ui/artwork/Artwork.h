#pragma once

#include <QPainterPath>
#include <QPixmap>

// The product logo and the two store marks, drawn by our own shapes.
namespace Artwork {
// Shapes in a 24×24 box, to be scaled by the painter.
QPainterPath androidRobot();
QPainterPath appleLogo();
// The logo at the given edge length, sharp on the current screen.
QPixmap logo(int size);
} // namespace Artwork
