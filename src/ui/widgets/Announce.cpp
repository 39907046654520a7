#include "ui/widgets/Announce.h"

#include <QAccessible>
#include <QWidget>

void announce(QWidget* widget) {
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
