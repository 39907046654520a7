#include "net/NetworkClient.h"
#include "core/Errors.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <httplib.h>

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
        server.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = 302;
            res.set_header("Location", target);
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.stop();
        thread.join();
    }
    std::string url(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(port) + path;
    }
};

HttpResponse get(const std::string& url, bool withToken) {
    NetworkClient client;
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
