#pragma once

#include "core/Failure.h"
#include "refresh/ErrorMap.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <optional>
#include <string>

// The HTTP status a failure stands for when deciding on a retry: 503 for the network, none for the rest.
std::optional<int> retryStatus(const std::exception& e);

// Runs one source call: retries 429, 5xx and network failures twice, after `wait`(1500) and `wait`(3000);
// any other failure, or the third, goes into `errors` under the source and the app's title (empty for the
// whole account). Never raises.
template <class T>
QCoro::Task<std::optional<T>> guard(ErrorMap& errors, Source source, std::string app,
                                    std::function<QCoro::Task<T>()> call,
                                    std::function<QCoro::Task<>(int ms)> wait) {
    for (int attempt = 0;; ++attempt) {
        try {
            co_return co_await call();
        } catch (const std::exception& e) {
            const std::optional<int> status = retryStatus(e);
            if (attempt >= 2 || !status || (*status != 429 && *status < 500)) {
                errors.set(source, app, failureOf(e));
                co_return std::nullopt;
            }
        }
        co_await wait(1500 << attempt);
    }
}
