#pragma once

#include "core/Records.h"

#include <QWidget>

class QAbstractItemView;

// The store's image server sizes an image by a suffix: "=w640", "=s44". Addresses already sized stay as they
// are.
QString sizedImage(const QString& address, const QString& sizeCode);

// An app's store icon in a rounded square, or its first letter while there is none.
class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(const AppData& app, int size, QWidget* parent = nullptr);
    void setApp(const AppData& app);

    // The address the icon is loaded from, or empty when the app has none.
    static QString address(const AppData& app, int size);
    // The first character as the user sees it, in upper case.
    static QString initial(const QString& title);
    // Draws the icon (or, while it loads, an empty square; on failure, the placeholder) into `box`.
    static void paint(QPainter& p, const QRectF& box, const AppData& app);
    // Repaints the rows of `view`, whose delegate draws icons with `paint`, whenever an image arrives.
    static void repaintOnArrival(QAbstractItemView& view);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppData app_;
    int size_;
};
