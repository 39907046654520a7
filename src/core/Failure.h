#pragma once

#include <exception>
#include <string>
#include <string_view>

// What went wrong, kept as data so that it is worded in the language on screen when it is shown.
enum class FailureKind : char {
    google,   // an answer with an HTTP status from one of Google's APIs
    signIn,   // the same from Google's token endpoint
    appStore, // the same from App Store Connect
    network,  // no answer at all: the connection, the host lookup, a time-out
    data,     // an answer or a file whose content is not what it should be
    noBucket, // no install report bucket is set, so no call was made
    locked,   // a sealed file that the secret store cannot open now; the detail names the file
    other,    // anything else; its detail is shown as it is
};

struct Failure {
    FailureKind kind = FailureKind::other;
    int status = 0; // the HTTP status of an answer; 0 without one
    std::string detail;
    bool operator==(const Failure&) const = default;
};

// The name a kind has in files, and back; an unknown name is `other`.
std::string_view failureKindName(FailureKind kind);
FailureKind failureKindNamed(std::string_view name);

// The failure an exception stands for.
Failure failureOf(const std::exception& e);
// Its text form, the same in every language: "HTTP 503 — Backend Error", a connection's own words.
std::string failureText(const Failure& f);
