#include "ui/widgets/NotificationRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {
constexpr char kMarker[] = "tallymereNotification";

QAccessibleInterface* notificationInterface(const QString&, QObject* object) {
    if (!object->isWidgetType() || !object->property(kMarker).toBool()) return nullptr;
    // The name stays the widget's accessible name: the message it shows.
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}
} // namespace

void setNotificationRole(QWidget* widget) {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(notificationInterface);
        return true;
    }();
    widget->setProperty(kMarker, true);
}
