/*
 * Builds the context menu of one app and turns right clicks and the menu key on an item view into
 * requests for it. An event filter on the view and its viewport finds the row, asks `appAt` for
 * the app id and hands that id with a global position to the caller's callback. `showFor` looks an
 * id up in the metrics snapshot and pops the menu up without waiting for a choice. The actions
 * hold copies of the text or address they need, and the menu deletes itself once closed.
 */
#include "ui/widgets/AppMenu.h"

#include "present/Metrics.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppLinks.h"
#include "ui/widgets/Shortcuts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>

AppMenu::AppMenu(const AppData& app, AppStatus effective, const Endpoints& endpoints, QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("appMenu"));
    setAccessibleName(qs(app.app.title));
    setAttribute(Qt::WA_DeleteOnClose);
    const bool ios = app.app.platform == StorePlatform::ios;

    QAction* copy = addAction(Icons::icon(Icon::contentCopy, 18, Theme::text),
                              tr2("Paket adını kopyala", "Copy package name"));
    copy->setObjectName(QStringLiteral("copyPackageName"));
    // The text is worked out now and captured by value, so a later click does not depend on `app`,
    // which is only a reference.
    connect(copy, &QAction::triggered, this,
            [id = packageName(app.app)] { QApplication::clipboard()->setText(id); });

    // The browser may fail to start; nothing is shown then, as on the app's page.
    QAction* console = addAction(Icons::icon(Icon::openInNew, 18, Theme::text),
                                 ios ? tr2("App Store Connect'te aç", "Open in App Store Connect")
                                     : tr2("Play Console'da aç", "Open in Play Console"));
    console->setObjectName(QStringLiteral("openConsole"));
    connect(console, &QAction::triggered, this,
            [url = AppLinks::consolePage(app.app, endpoints)] { QDesktopServices::openUrl(url); });

    if (AppLinks::hasStorePage(effective)) {
        QAction* store = addAction(Icons::icon(Icon::openInNew, 18, Theme::text),
                                   tr2("Mağaza sayfasını aç", "Open store page"));
        store->setObjectName(QStringLiteral("openStorePage"));
        connect(store, &QAction::triggered, this,
                [url = AppLinks::storePage(app.app, endpoints)] { QDesktopServices::openUrl(url); });
    }
}

AppMenu* AppMenu::showFor(const Metrics& metrics, const std::string& packageName, const Endpoints& endpoints,
                          QWidget* parent, const QPoint& at) {
    // A closed menu can remain a child until its deferred deletion runs, so only a visible one
    // counts as open; testing for mere existence could refuse a new menu just after the old one
    // closed.
    for (AppMenu* open : parent->findChildren<AppMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible()) return nullptr;
    for (const AppData& app : metrics.snapshot().apps) {
        if (app.app.packageName != packageName) continue;
        auto* menu = new AppMenu(app, metrics.status(app), endpoints, parent);
        menu->popup(at);
        return menu;
    }
    return nullptr;
}

QString AppMenu::packageName(const PlayApp& app) {
    return qs(app.bundleId.value_or(app.packageName));
}

bool AppMenu::isMenuKey(const QKeyEvent* e) {
    return Shortcuts::matches(Shortcut::appMenu, e);
}

namespace {
// Turns right clicks on rows and the menu key on the current row into requests for that row's app.
class MenuRequests : public QObject {
public:
    // The view is the parent and so owns the filter; nobody else has to keep or delete it.
    MenuRequests(QAbstractItemView* view, std::function<std::string(const QModelIndex&)> appAt,
                 AppMenuRequest requested)
        : QObject(view), view_(view), appAt_(std::move(appAt)), requested_(std::move(requested)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ContextMenu) {
            const auto* menu = static_cast<QContextMenuEvent*>(e);
            // `indexAt` expects viewport coordinates, which the event's position has only when the
            // viewport received it. A keyboard request has no row under it and falls to the
            // current row.
            if (menu->reason() == QContextMenuEvent::Mouse && watched == view_->viewport())
                ask(view_->indexAt(menu->pos()), menu->globalPos());
            else
                askForCurrent();
            // Consumed even when no menu was asked for, so neither the view nor its parents handle
            // the same event again.
            return true;
        }
        if (e->type() == QEvent::KeyPress && watched == view_ &&
            AppMenu::isMenuKey(static_cast<QKeyEvent*>(e))) {
            askForCurrent();
            return true;
        }
        return false;
    }

private:
    // The point lies 24 pixels in from the row's left edge at half its height, mapped from
    // viewport to global coordinates. Without a current row the index is invalid and `ask` drops
    // the request.
    void askForCurrent() {
        const QModelIndex current = view_->currentIndex();
        const QRect r = view_->visualRect(current);
        ask(current, view_->viewport()->mapToGlobal(QPoint(r.left() + 24, r.center().y())));
    }
    void ask(const QModelIndex& index, const QPoint& at) {
        if (!index.isValid()) return;
        const std::string id = appAt_(index);
        if (!id.empty()) requested_(id, at);
    }

    QAbstractItemView* view_;
    std::function<std::string(const QModelIndex&)> appAt_;
    AppMenuRequest requested_;
};
} // namespace

void onAppMenu(QAbstractItemView* view, std::function<std::string(const QModelIndex&)> appAt,
               AppMenuRequest requested) {
    auto* requests = new MenuRequests(view, std::move(appAt), std::move(requested));
    // Both are needed: key presses go to the view, which is what the key branch checks for, while
    // right clicks on rows arrive at the viewport.
    view->installEventFilter(requests);
    view->viewport()->installEventFilter(requests);
}
