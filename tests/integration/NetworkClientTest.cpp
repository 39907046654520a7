/*
 * Checks how the HTTP client treats redirects, silent servers, closing and oversized answers,
 * using real sockets on loopback. A small server on its own thread redirects one path, stalls or
 * trickles on others, and records what reaches its final page. A test aims the redirect, sends a
 * request through a new client and reads back what arrived, so a leaked header or body shows up as
 * a recorded request. Expected failures come out of the awaited task as exceptions.
 */
#include "net/NetworkClient.h"
#include "auth/GoogleOAuth.h"
#include "core/Errors.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {
// A loopback server on its own thread that redirects `/away` to `target` and records what `/here` is sent.
struct RedirectServer {
    struct Received {
        std::string authorization; // empty when none came
        std::string body;
    };
    httplib::Server server;
    std::thread thread;
    std::string host;
    int port = 0;
    // Guards `received`, which handlers append to on pool threads while the test thread drains it.
    std::mutex mutex;
    std::string target;
    int redirectStatus = 302;
    std::vector<Received> received;

    explicit RedirectServer(std::string address = "127.0.0.1") : host(std::move(address)) {
        // Answers side by side: a stalled request must not hold up the next.
        server.new_task_queue = [] { return new httplib::ThreadPool(4); };
        // One request a connection, so stopping never waits for an idle one to time out.
        server.set_keep_alive_max_count(1);
        const auto away = [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.status = redirectStatus;
            res.set_header("Location", target);
        };
        server.Get("/away", away);
        server.Post("/away", away);
        server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100'000, 'x'), "text/plain");
        });
        // The 1500 ms must stay above both the 300 ms idle limit and the 1000 ms bound used by the
        // tests below, or a stalled answer would pass for a timely one.
        server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // Ten pieces a tenth of a second apart: slow as a whole, never idle for long. (With a length: Qt
        // hands on chunked bodies in larger batches.)
        server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            // One byte per call against a declared length of 10, so the provider runs ten times:
            // about 1 s in total, with gaps of 100 ms.
            res.set_content_provider(10, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write("x", 1);
                return true;
            });
        });
        const auto here = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            received.push_back({req.get_header_value("Authorization"), req.body});
            res.set_content("ok", "text/plain");
        };
        server.Get("/here", here);
        server.Post("/here", here);
        // Binding comes before the thread starts, so `url()` has its port as soon as the
        // constructor returns.
        port = server.bind_to_any_port(host);
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~RedirectServer() {
        // Closed clients let go of their connections first, so the server need not wait them out.
        releaseClosedClients();
        // `listen_after_bind` returns once the server is stopped; joining first would wait on it
        // forever.
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return url(host, path); }
    std::string url(const std::string& otherName, const std::string& path) const {
        return "http://" + otherName + ":" + std::to_string(port) + path;
    }
    // Hands over the records and leaves the list empty, so the next check sees just the requests
    // made after this one.
    std::vector<Received> takeReceived() {
        std::lock_guard lock(mutex);
        return std::exchange(received, {});
    }
};

QUrl qurl(const std::string& url) {
    return QUrl(QString::fromStdString(url));
}

HttpResponse get(const std::string& url, bool withToken, int idleTimeoutMs = NetworkClient::kIdleTimeoutMs) {
    NetworkClient client(idleTimeoutMs);
    HttpRequest request;
    request.url = qurl(url);
    if (withToken) request.headers.append({QByteArray("Authorization"), QByteArray("Bearer secret")});
    return await(client.send(request));
}
} // namespace

TEST(NetworkClient, CredentialsNeverFollowARedirectToAnotherOrigin) {
    // Two origins on one machine: any local program can listen on another loopback address.
    RedirectServer elsewhere("127.0.0.2"), first;
    const ClientIdentity client{"cid", "client-secret"};
    // 307 and 308 keep the method and the body, so following one would hand over the secrets a
    // token request carries in its body, even with no Authorization header. For the header on a
    // GET a plain 302 is enough.
    const struct {
        const char* name;
        int status;
        std::function<void(HttpClient&, const QUrl&)> send;
    } cases[] = {
        {"bearer token", 302,
         [](HttpClient& http, const QUrl& url) {
             HttpRequest r;
             r.url = url;
             r.headers.emplaceBack("Authorization", "Bearer secret");
             await(http.send(r));
         }},
        {"bearer token on a POST", 307,
         [](HttpClient& http, const QUrl& url) {
             HttpRequest r;
             r.method = "POST";
             r.url = url;
             // The lower-case name is deliberate: header names ignore case, so the client must
             // recognise this one too.
             r.headers.emplaceBack("authorization", "Bearer secret");
             r.body = "{}";
             await(http.send(r));
         }},
        {"token refresh", 307,
         [&client](HttpClient& http, const QUrl& url) {
             await(GoogleOAuth::refresh(http, url, client, "refresh-token", DateTime::now()));
         }},
        {"token refresh", 308,
         [&client](HttpClient& http, const QUrl& url) {
             await(GoogleOAuth::refresh(http, url, client, "refresh-token", DateTime::now()));
         }},
        {"code exchange", 307,
         [&client](HttpClient& http, const QUrl& url) {
             await(GoogleOAuth::exchangeCode(http, url, client, "code", "verifier", "http://127.0.0.1:1",
                                             DateTime::now()));
         }},
    };
    for (const auto& c : cases) {
        first.redirectStatus = c.status;
        first.target = elsewhere.url("/here");
        NetworkClient http;
        EXPECT_THROW(c.send(http, qurl(first.url("/away"))), TransportError) << c.name << " " << c.status;
        const auto leaked = elsewhere.takeReceived();
        // `leaked.front()` is evaluated only when the expectation fails, that is when the list has
        // an entry.
        EXPECT_TRUE(leaked.empty()) << c.name << " " << c.status << ": another origin received \""
                                    << leaked.front().authorization << "\" and \"" << leaked.front().body
                                    << '"';
    }

    // "localhost" is another origin than "127.0.0.1", though the same socket answers both.
    first.redirectStatus = 302;
    // The port stays the same, so the two origins differ by host name alone.
    first.target = first.url("localhost", "/here");
    EXPECT_THROW(get(first.url("/away"), true), TransportError);
    EXPECT_TRUE(first.takeReceived().empty()) << "the token went to another host";

    // Without credentials, redirects anywhere are followed as before.
    first.target = elsewhere.url("/here");
    EXPECT_EQ(get(first.url("/away"), false).body, "ok");
    EXPECT_EQ(elsewhere.takeReceived().size(), 1u);

    // Within the same origin the credentials go along.
    first.target = first.url("/here");
    EXPECT_EQ(get(first.url("/away"), true).body, "ok");
    const auto same = first.takeReceived();
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].authorization, "Bearer secret");
}

TEST(NetworkClient, AStalledAnswerFailsButASlowOneFinishes) {
    RedirectServer server;
    // 300 ms of silence ends the first request long before its answer at 1500 ms. The second takes
    // about 1 s but gets a byte every 100 ms, so the limit has to count from the last data, not
    // from the start.
    EXPECT_THROW(get(server.url("/stall"), false, 300), TransportError);
    EXPECT_EQ(get(server.url("/trickle"), false, 300).body, "xxxxxxxxxx");
}

TEST(NetworkClient, ClosingWakesWhoeverAwaitsAnAnswer) {
    RedirectServer server;
    NetworkClient client;
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url("/stall")));
    // The timer needs a running event loop, so it goes off during the `await` below, with the
    // request already under way.
    QTimer::singleShot(100, [&client] { client.close(); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(await(client.send(request)), TransportError);
    // Less than 1000 ms shows that `close()` at 100 ms ended the wait, since the server answers
    // after 1500 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

TEST(NetworkClient, AnAnswerLargerThanTheLimitFails) {
    RedirectServer server;
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url("/large")));
    NetworkClient small(NetworkClient::kIdleTimeoutMs, 10'000);
    EXPECT_THROW(await(small.send(request)), FormatError);
    // The limit is inclusive: the body of 100'000 bytes passes at exactly that limit and fails at
    // 10'000.
    NetworkClient enough(NetworkClient::kIdleTimeoutMs, 100'000);
    EXPECT_EQ(await(enough.send(request)).body.size(), 100'000);
}
