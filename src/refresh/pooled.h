#pragma once

#include <QCoro/QCoroTask>
#include <cstddef>
#include <exception>
#include <optional>
#include <vector>

// Runs `work` for every item with at most four running at once; the results keep the order of `items`.
// The first failure starts no further item and is raised once the items still running have ended: they use
// this frame, which must outlive them.
template <class Item, class Work>
auto pooled(const std::vector<Item>& items, Work work)
    -> QCoro::Task<std::vector<typename decltype(work(items[0]))::value_type>> {
    using Result = typename decltype(work(items[0]))::value_type;
    std::vector<std::optional<Result>> filled(items.size());
    size_t next = 0;
    std::exception_ptr failure;
    const auto worker = [&]() -> QCoro::Task<> {
        while (next < items.size() && !failure) {
            const size_t i = next++;
            try {
                filled[i].emplace(co_await work(items[i]));
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<QCoro::Task<>> workers;
    for (int k = 0; k < 4; ++k)
        workers.push_back(worker());
    for (auto& w : workers)
        co_await w;
    if (failure) std::rethrow_exception(failure);
    std::vector<Result> results;
    results.reserve(items.size());
    for (auto& slot : filled)
        results.push_back(std::move(*slot));
    co_return results;
}
