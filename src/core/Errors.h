#pragma once

#include "core/Failure.h"

#include <exception>
#include <string>

// Base of every failure the app raises; `text()` is the form shown to the user.
class AppError : public std::exception {
public:
    explicit AppError(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// A broken expectation of the program itself, or a command that cannot run now; the message is the user's.
class StateError : public AppError {
public:
    using AppError::AppError;
};

// Bad data: an answer or a file that does not have the expected form; the message is shown as it is.
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// The user has to sign in to Google again; the message is already in the active language.
class SignInRequired : public AppError {
public:
    using AppError::AppError;
};

// No answer: the connection failed, the host did not resolve, or nothing came in time.
class TransportError : public AppError {
public:
    using AppError::AppError;
};

// The text form of any failure.
std::string errorText(const std::exception& e);

// An answer with an HTTP status that is not a success, from Google's APIs, its sign-in or App Store Connect.
class HttpStatusError : public AppError {
public:
    HttpStatusError(FailureKind kind, int status, std::string detail)
        : AppError(failureText({kind, status, detail})), kind_(kind), status_(status),
          detail_(std::move(detail)) {}
    FailureKind kind() const { return kind_; }
    int status() const { return status_; }
    // What the server said, without the status.
    const std::string& detail() const { return detail_; }

private:
    FailureKind kind_;
    int status_;
    std::string detail_;
};

// A failed call to one of Google's APIs: "HTTP {status} — {message}".
class ApiError : public HttpStatusError {
public:
    ApiError(int status, std::string message)
        : HttpStatusError(FailureKind::google, status, std::move(message)) {}
};

// A failed call to the App Store Connect API: "App Store Connect HTTP {status}: {detail}".
class AscError : public HttpStatusError {
public:
    AscError(int status, std::string detail)
        : HttpStatusError(FailureKind::appStore, status, std::move(detail)) {}
};
