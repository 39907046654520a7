#pragma once

#include "core/Errors.h"
#include "net/HttpClient.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline HttpResponse response(int status, std::string_view body) {
    return {status, QByteArray(body.data(), static_cast<qsizetype>(body.size())), {}};
}

// A scripted HTTP client. A request gets the next answer queued for its route ("GET /path", the path
// encoded as sent; the last answer repeats), else what `handler` gives, else a 404. An answer of status 0
// stands for a failed connection. Every request is kept and every close counted.
class FakeHttp : public HttpClient {
public:
    FakeHttp() = default;
    // Counts into `closes`, so a client handed over and dropped still reports its closes.
    explicit FakeHttp(std::shared_ptr<int> closeCount) : closes(std::move(closeCount)) {}

    void on(const std::string& route, HttpResponse answer) { routes_[route].push_back(std::move(answer)); }

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        requests.push_back(request);
        HttpResponse answer = next(request);
        if (answer.status == 0) throw TransportError("Connection refused");
        co_return answer;
    }
    void close() override { ++*closes; }

    // The route of each request in turn.
    std::vector<std::string> sentRoutes() const {
        std::vector<std::string> out;
        for (const HttpRequest& r : requests)
            out.push_back(routeOf(r));
        return out;
    }

    std::function<HttpResponse(const HttpRequest&)> handler;
    std::vector<HttpRequest> requests;
    std::shared_ptr<int> closes = std::make_shared<int>(0);

private:
    static std::string routeOf(const HttpRequest& r) {
        return r.method.toStdString() + " " + r.url.path(QUrl::FullyEncoded).toStdString();
    }

    HttpResponse next(const HttpRequest& request) {
        const auto it = routes_.find(routeOf(request));
        if (it != routes_.end()) {
            HttpResponse answer = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
            return answer;
        }
        if (handler) return handler(request);
        HttpResponse missing = response(404, R"({"error":{"code":404,"message":"no route"}})");
        missing.headers.emplaceBack("Content-Type", "application/json; charset=UTF-8");
        return missing;
    }

    std::map<std::string, std::deque<HttpResponse>> routes_;
};
