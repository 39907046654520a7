#pragma once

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

// A broken expectation of the program itself.
class StateError : public AppError {
public:
    explicit StateError(const std::string& message) : AppError("Bad state: " + message) {}
};

// Input that does not have the expected form; the message is shown as it is.
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// The user has to sign in to Google again; the message is already in the active language.
class SignInRequired : public AppError {
public:
    using AppError::AppError;
};

// The network could not be reached; the text names the socket failure or the failed host lookup.
class TransportError : public AppError {
public:
    using AppError::AppError;
};

// The text form of any failure.
std::string errorText(const std::exception& e);

// A failed call to the Play Developer Reporting API.
class ApiError : public AppError {
public:
    ApiError(int status, const std::string& message)
        : AppError("HTTP " + std::to_string(status) + " — " + message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// A failed call to the App Store Connect API: the HTTP status and the detail Apple gave.
class AscError : public AppError {
public:
    AscError(int status, const std::string& detail)
        : AppError("App Store Connect HTTP " + std::to_string(status) + ": " + detail), status_(status),
          detail_(detail) {}
    int status() const { return status_; }
    const std::string& detail() const { return detail_; }

private:
    int status_;
    std::string detail_;
};
