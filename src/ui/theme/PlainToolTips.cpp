/*
 * Takes over tooltip events for the whole application and shows each tip's text literally. One
 * filter object on the application catches the events, escapes the widget's text into rich text
 * that reads like the original, and shows it at the pointer.
 */
#include "ui/theme/PlainToolTips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace {
// Stands in for QWidget's own handling of the tooltip event, which passes the text on as it is.
class Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::ToolTip || !target->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(target);
        const QString tip = widget->toolTip();
        // With no text the event goes on, so Qt can offer it to the parent widget, whose own tip
        // then passes through here.
        if (tip.isEmpty()) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), PlainToolTips::escaped(tip), widget, {},
                           widget->toolTipDuration());
        return true;
    }
};
} // namespace

QString PlainToolTips::escaped(const QString& text) {
    // Normal white space lets long tips wrap; "a<b" becomes "<p>a&lt;b</p>".
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void PlainToolTips::install(QApplication& app) {
    static const QString name = QStringLiteral("plainToolTips");
    // A second call finds the named child and adds no second filter.
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new Filter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}
