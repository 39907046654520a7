#include "LocalZone.h"

#include <QDateTime>
#include <QTimeZone>
#include <unordered_map>

namespace {
constexpr std::int64_t kBlock = 900;

std::int64_t blockOf(std::int64_t s) {
    return s >= 0 ? s / kBlock : (s - kBlock + 1) / kBlock;
}
} // namespace

int LocalZone::offsetAtUtc(std::int64_t utcSeconds) {
    static std::unordered_map<std::int64_t, int> cache;
    const auto block = blockOf(utcSeconds);
    if (auto it = cache.find(block); it != cache.end()) return it->second;
    const int off = QDateTime::fromSecsSinceEpoch(block * kBlock, Qt::LocalTime).offsetFromUtc();
    cache.emplace(block, off);
    return off;
}

int LocalZone::offsetAtWall(std::int64_t wallSeconds) {
    static std::unordered_map<std::int64_t, int> cache;
    const auto block = blockOf(wallSeconds);
    if (auto it = cache.find(block); it != cache.end()) return it->second;
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(block * kBlock, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    // A wall time inside a spring-forward gap is moved by Qt; its offset is still the one in force there.
    const int off = local.isValid() ? local.offsetFromUtc() : offsetAtUtc(block * kBlock);
    cache.emplace(block, off);
    return off;
}
