#pragma once

// What the benchmarks of the screens share: a dashboard of one app with 50,000 stored reviews beside three
// small ones, and a paint that waits for nothing.

#include "generated_snapshot.h"
#include "ui/StateController.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace busy {

inline constexpr int kReviews = 50'000;
inline const std::string kBig = "com.bench.reviews";

inline StateController& controller() {
    static StateController* c = [] {
        auto* made = new StateController;
        generated::Rng rng(7);
        const std::int64_t nowUs = DateTime::now().us;
        std::vector<AppData> apps;
        for (int i = 0; i < 4; ++i) {
            AppData a;
            a.app.packageName = i == 0 ? kBig : "com.bench.small" + std::to_string(i);
            a.app.title = i == 0 ? "Busy App" : "Small App " + std::to_string(i);
            a.status = AppStatus::live;
            std::vector<Review> reviews;
            for (int n = i == 0 ? kReviews : 50; n > 0; --n)
                reviews.push_back(generated::review(rng, false, nowUs));
            std::sort(reviews.begin(), reviews.end(),
                      [](const Review& x, const Review& y) { return x.time() > y.time(); });
            a.reviews = std::move(reviews);
            apps.push_back(std::move(a));
        }
        Snapshot s;
        s.at = DateTime::now();
        s.apps = std::move(apps);
        made->set({.phase = Phase::ready, .snapshot = std::move(s)});
        return made;
    }();
    return *c;
}

// What the window needs before its next frame: layouts, the list's first batch, then the paint.
inline void paintNow(QWidget& w) {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    w.repaint();
}

} // namespace busy
