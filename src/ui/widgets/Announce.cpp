#include "ui/widgets/Announce.h"

#include <QAccessible>
#include <QWidget>

void announce(QWidget* widget) {
    // Qt's AT-SPI bridge drops Alert; a notification that becomes showing is what Orca reads. Showing the
    // widget says so once; a widget already shown says it again for its new text.
    if (widget->isVisible()) {
        QAccessibleEvent shown(widget, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    } else {
        widget->show();
    }
    // Other platforms' bridges read alerts.
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
