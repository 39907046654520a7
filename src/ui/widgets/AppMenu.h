#pragma once

#include "core/Records.h"

#include <QMenu>
#include <functional>
#include <string>

class Metrics;
class QAbstractItemView;
class QKeyEvent;
class QModelIndex;
struct Endpoints;

// The menu of one app wherever the app is listed: its package name for the clipboard, its page in the
// developer's console and, where it has one, its public store page.
class AppMenu : public QMenu {
    Q_OBJECT
public:
    AppMenu(const AppData& app, AppStatus effective, const Endpoints& endpoints, QWidget* parent);

    // Opens the menu of the app with that id at `at` (global) over `parent`; none when the app is not in the
    // snapshot or `parent` shows one already, as a key may bring both its press and the platform's menu
    // event.
    static AppMenu* showFor(const Metrics& metrics, const std::string& packageName,
                            const Endpoints& endpoints, QWidget* parent, const QPoint& at);

    // What "Copy package name" copies: the bundle id of an App Store app, which is what names it outside
    // App Store Connect, else the package name.
    static QString packageName(const PlayApp& app);
    // The keys that open the menu from the keyboard.
    static bool isMenuKey(const QKeyEvent* e);
};

// Asks for an app's menu on a list of apps: a right click on a row, or the menu key on its current row.
// `appAt` gives the row's app id, empty for rows that stand for no app.
using AppMenuRequest = std::function<void(const std::string& packageName, const QPoint& at)>;
void onAppMenu(QAbstractItemView* view, std::function<std::string(const QModelIndex&)> appAt,
               AppMenuRequest requested);
