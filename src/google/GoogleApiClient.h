#pragma once

#include "core/Errors.h"
#include "core/JsonDocument.h"
#include "net/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QUrlQuery>
#include <string>

// Calls Google's JSON REST APIs (Android Publisher, Cloud Storage, AdMob) on an authorised client;
// an answer that is not a success raises `ApiError`.
class GoogleApiClient {
public:
    GoogleApiClient(HttpClient& http, std::string baseUrl) : http_(http), base_(std::move(baseUrl)) {}

    QCoro::Task<JsonDocument> get(std::string path, QUrlQuery query = {});
    // `body` is JSON text; empty sends no body.
    QCoro::Task<JsonDocument> post(std::string path, std::string body = {}, QUrlQuery query = {});
    QCoro::Task<> remove(std::string path, QUrlQuery query = {});
    // The raw bytes of a media download.
    QCoro::Task<QByteArray> media(std::string path, QUrlQuery query = {});

private:
    QCoro::Task<QByteArray> call(QByteArray method, std::string path, QUrlQuery query, std::string body);

    HttpClient& http_;
    std::string base_;
};
