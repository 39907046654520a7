/*
 * Makes a plain widget that fills itself with its palette's window colour, fixed to one pixel in
 * its thin direction only.
 */
#include "ui/widgets/Divider.h"

#include "ui/theme/Theme.h"

#include <QWidget>

QWidget* divider(bool vertical, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, Theme::line);
    line->setPalette(p);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}
