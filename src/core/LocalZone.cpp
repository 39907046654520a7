#include "core/LocalZone.h"

#include <QDateTime>
#include <QTimeZone>
#include <climits>
#include <unordered_map>

namespace {
constexpr std::int64_t kBlock = 900;
constexpr std::int64_t kDay = 86'400;
// A day whose offset changes within it; its quarter hours are cached one by one.
constexpr int kMixed = INT_MIN;

std::int64_t floorDiv(std::int64_t s, std::int64_t d) {
    return s >= 0 ? s / d : (s - d + 1) / d;
}

int qtOffsetAtUtc(std::int64_t utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
}

int qtOffsetAtWall(std::int64_t wallSeconds) {
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(wallSeconds, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (local.isValid()) return local.offsetFromUtc();
    // A wall time inside a spring-forward gap takes the offset in force before the change, which moves it
    // forward by the gap: a midnight that does not exist becomes the first instant of its day. No zone
    // changes twice within a day, so the offset a day earlier is that one.
    return qtOffsetAtUtc(wallSeconds - kDay);
}

// Asking Qt costs microseconds and a file holds a year of times, so whole days are cached: a day whose
// first and last quarter hours agree keeps that offset throughout, as no zone changes twice in a day.
class Cache {
public:
    explicit Cache(int (*ask)(std::int64_t)) : ask_(ask) {}

    int offset(std::int64_t seconds) {
        const std::int64_t day = floorDiv(seconds, kDay);
        if (day != lastDay_) {
            lastDay_ = day;
            auto it = days_.find(day);
            if (it == days_.end()) {
                const int first = ask_(day * kDay);
                const int last = ask_((day + 1) * kDay - kBlock);
                it = days_.emplace(day, first == last ? first : kMixed).first;
            }
            lastOffset_ = it->second;
        }
        if (lastOffset_ != kMixed) return lastOffset_;
        const std::int64_t block = floorDiv(seconds, kBlock);
        if (auto it = blocks_.find(block); it != blocks_.end()) return it->second;
        const int off = ask_(block * kBlock);
        blocks_.emplace(block, off);
        return off;
    }

private:
    int (*ask_)(std::int64_t);
    std::unordered_map<std::int64_t, int> days_;
    std::unordered_map<std::int64_t, int> blocks_;
    std::int64_t lastDay_ = INT64_MIN;
    int lastOffset_ = 0;
};
} // namespace

// One cache per thread: the snapshot is read off the UI thread while the screens format times.
int LocalZone::offsetAtUtc(std::int64_t utcSeconds) {
    thread_local Cache cache(qtOffsetAtUtc);
    return cache.offset(utcSeconds);
}

int LocalZone::offsetAtWall(std::int64_t wallSeconds) {
    thread_local Cache cache(qtOffsetAtWall);
    return cache.offset(wallSeconds);
}
