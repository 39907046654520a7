#include "net/NetworkClient.h"
#include "core/Errors.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {
// A loopback server on its own thread that redirects `/away` to `target` and records the credentials
// `/here` is sent.
struct RedirectServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::string target;
    std::vector<std::string> authorizations; // one per request, empty when none came

    RedirectServer() {
        // Answers side by side: a stalled request must not hold up the next.
        server.new_task_queue = [] { return new httplib::ThreadPool(4); };
        // One request a connection, so stopping never waits for an idle one to time out.
        server.set_keep_alive_max_count(1);
        server.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = 302;
            res.set_header("Location", target);
        });
        server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100'000, 'x'), "text/plain");
        });
        server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // Ten pieces a tenth of a second apart: slow as a whole, never idle for long. (With a length: Qt
        // hands on chunked bodies in larger batches.)
        server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(10, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write("x", 1);
                return true;
            });
        });
        server.Get("/here", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            authorizations.push_back(req.get_header_value("Authorization"));
            res.set_content("ok", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~RedirectServer() {
        // Closed clients let go of their connections first, so the server need not wait them out.
        releaseClosedClients();
        server.stop();
        thread.join();
    }
    std::string url(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(port) + path;
    }
};

HttpResponse get(const std::string& url, bool withToken, int idleTimeoutMs = NetworkClient::kIdleTimeoutMs) {
    NetworkClient client(idleTimeoutMs);
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(url));
    if (withToken) request.headers.append({QByteArray("Authorization"), QByteArray("Bearer secret")});
    return await(client.send(request));
}
} // namespace

TEST(NetworkClient, CredentialsFollowRedirectsOnlyWithinTheirOrigin) {
    RedirectServer elsewhere, first;
    // "localhost" is another host than "127.0.0.1", though the same socket answers both.
    first.target = elsewhere.url("localhost", "/here");
    EXPECT_THROW(get(first.url("127.0.0.1", "/away"), true), TransportError);
    EXPECT_TRUE(elsewhere.authorizations.empty()) << "the token went to another host";

    // Without credentials, redirects anywhere are followed as before.
    EXPECT_EQ(get(first.url("127.0.0.1", "/away"), false).body, "ok");
    EXPECT_EQ(elsewhere.authorizations, std::vector<std::string>{""});

    // Within the same origin the credentials go along.
    first.target = first.url("127.0.0.1", "/here");
    EXPECT_EQ(get(first.url("127.0.0.1", "/away"), true).body, "ok");
    EXPECT_EQ(first.authorizations, std::vector<std::string>{"Bearer secret"});
}

TEST(NetworkClient, AStalledAnswerFailsButASlowOneFinishes) {
    RedirectServer server;
    EXPECT_THROW(get(server.url("127.0.0.1", "/stall"), false, 300), TransportError);
    EXPECT_EQ(get(server.url("127.0.0.1", "/trickle"), false, 300).body, "xxxxxxxxxx");
}

TEST(NetworkClient, ClosingWakesWhoeverAwaitsAnAnswer) {
    RedirectServer server;
    NetworkClient client;
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url("127.0.0.1", "/stall")));
    QTimer::singleShot(100, [&client] { client.close(); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(await(client.send(request)), TransportError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

TEST(NetworkClient, AnAnswerLargerThanTheLimitFails) {
    RedirectServer server;
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url("127.0.0.1", "/large")));
    NetworkClient small(NetworkClient::kIdleTimeoutMs, 10'000);
    EXPECT_THROW(await(small.send(request)), FormatError);
    NetworkClient enough(NetworkClient::kIdleTimeoutMs, 100'000);
    EXPECT_EQ(await(enough.send(request)).body.size(), 100'000);
}
