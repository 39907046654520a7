#pragma once

#include "core/friendlyError.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <variant>

// How a command a screen waits for ended: its result, or the readable text of its failure. The screen hands
// `attempt(command)` to QCoro::connect with itself as context, so the failure is shown and a screen closed
// meanwhile is never touched.
template <class T> struct Attempt {
    std::optional<T> value;
    std::string error;
    bool failed() const { return !value; }
};

template <class T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> command) {
    Attempt<T> out;
    try {
        out.value = co_await std::move(command);
    } catch (...) {
        out.error = friendlyError(std::current_exception());
    }
    co_return out;
}

inline QCoro::Task<Attempt<std::monostate>> attempt(QCoro::Task<> command) {
    Attempt<std::monostate> out;
    try {
        co_await std::move(command);
        out.value.emplace();
    } catch (...) {
        out.error = friendlyError(std::current_exception());
    }
    co_return out;
}
