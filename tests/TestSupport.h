#pragma once

#include "LocalFiles.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <type_traits>

// Runs a task to its end on the test's event loop; unlike QCoro::waitFor, also one that is already done.
template <class T> T await(QCoro::Task<T>&& task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A fresh data directory per test.
struct TempFiles {
    QTemporaryDir dir;
    LocalFiles files{dir.path()};

    void put(const QString& name, const std::string& text) const {
        QFile f(files.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string get(const QString& name) const { return files.readNow(name); }
};
