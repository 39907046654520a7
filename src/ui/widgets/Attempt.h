#pragma once

#include "core/friendlyError.h"
#include "core/l10n.h"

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
    } catch (const std::exception& e) {
        out.error = friendlyError(e);
    } catch (...) {
        out.error = L10n::t("Beklenmeyen bir hata oldu.", "Something unexpected went wrong.");
    }
    co_return out;
}

inline QCoro::Task<Attempt<std::monostate>> attempt(QCoro::Task<> command) {
    Attempt<std::monostate> out;
    try {
        co_await std::move(command);
        out.value.emplace();
    } catch (const std::exception& e) {
        out.error = friendlyError(e);
    } catch (...) {
        out.error = L10n::t("Beklenmeyen bir hata oldu.", "Something unexpected went wrong.");
    }
    co_return out;
}
