/*
 * Runs a LoopbackReceiver against real local sockets and checks which connections it answers,
 * drops or reports. Listening owns the receiver and turns its arrived signal into a flag, while
 * Client plays the other side and collects the bytes sent back. A Listening must exist before its
 * Clients, since they take the port from redirectUri(). The tests then poll both sides with
 * waitUntil, because answers and closings come later than the calls that cause them.
 */
#include "auth/LoopbackReceiver.h"
#include "support/TaskWait.h"

#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
// Another program's connection to the receiver, and what it was answered.
struct Client {
    QTcpSocket socket;
    QByteArray answer;

    // Without a request nothing is sent, which leaves an open but silent connection.
    Client(const LoopbackReceiver& receiver, const QByteArray& request = {}) {
        socket.connectToHost(
            QHostAddress::LocalHost,
            static_cast<quint16>(QUrl(QString::fromStdString(receiver.redirectUri())).port()));
        EXPECT_TRUE(socket.waitForConnected(1000));
        socket.write(request);
    }
    // Whether the receiver has closed the connection.
    bool closed() {
        // Answers can come in pieces, so each poll appends what has arrived; answer is filled only
        // by calling this.
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
};

// Listens, and counts the ends of the wait.
struct Listening {
    LoopbackReceiver receiver;
    bool arrived = false;

    explicit Listening(int headTimeoutMs) : receiver("st8", headTimeoutMs) {
        EXPECT_TRUE(receiver.listen());
        // The lambda keeps this, so a Listening has to stay where it was built.
        QObject::connect(&receiver, &LoopbackReceiver::arrived, [this] { arrived = true; });
    }
};
} // namespace

TEST(LoopbackReceiver, AnswersAllButItsRedirectWith400AndWaitsOn) {
    Listening l(LoopbackReceiver::kHeadTimeoutMs);
    // The request is taken only with the path "/" and a state equal to the whole "st8": the prefix
    // "st", an empty state and the right state under /callback are all refused.
    const QByteArray strays[] = {
        "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "GET / HTTP/1.1\r\n\r\n",
        "GET /?code=c HTTP/1.1\r\n\r\n",
        "GET /?state=forged&code=c HTTP/1.1\r\n\r\n",
        "GET /?state=st&code=c HTTP/1.1\r\n\r\n",
        "GET /?state=&code=c HTTP/1.1\r\n\r\n",
        "GET /callback?state=st8&code=c HTTP/1.1\r\n\r\n",
        "GET /st8?code=c HTTP/1.1\r\n\r\n",
        "\r\n\r\n",
    };
    for (const QByteArray& stray : strays) {
        Client c(l.receiver, stray);
        ASSERT_TRUE(waitUntil([&c] { return c.closed(); })) << stray.constData();
        EXPECT_TRUE(c.answer.startsWith("HTTP/1.1 400 Bad Request\r\n"))
            << stray.constData() << c.answer.constData();
        EXPECT_FALSE(l.arrived) << stray.constData();
    }

    Client browser(l.receiver, "GET /?state=st8&code=c1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&l] { return l.arrived; }));
    // The request is fetched first and answered after; the browser's connection is still open
    // until then.
    const LoopbackReceiver::Request request = await(l.receiver.next());
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query.queryItemValue("code"), "c1");
    l.receiver.answer(200, "text/plain", "done");
    ASSERT_TRUE(waitUntil([&browser] { return browser.closed(); }));
    EXPECT_TRUE(browser.answer.startsWith("HTTP/1.1 200 OK\r\n")) << browser.answer.constData();
    EXPECT_TRUE(browser.answer.endsWith("\r\n\r\ndone")) << browser.answer.constData();
}

TEST(LoopbackReceiver, IdleConnectionsTimeOut) {
    Listening l(100);
    // One client sends nothing; the other sends a full request line with the right state but not
    // the blank line that ends the head, so it too runs into the 100 ms limit.
    Client idle(l.receiver), partial(l.receiver, "GET /?state=st8&code=c HTTP/1.1\r\n");
    EXPECT_TRUE(waitUntil([&] { return idle.closed() && partial.closed(); }));
    // A timed-out connection is closed without a reply, unlike the strays above, which get a 400.
    EXPECT_EQ(idle.answer + partial.answer, "");
    EXPECT_FALSE(l.arrived);
}

TEST(LoopbackReceiver, AFullListLetsTheOldestConnectionGo) {
    // A timeout far away: only the full list lets connections go here.
    Listening l(600'000);
    std::vector<std::unique_ptr<Client>> idle;
    for (size_t i = 0; i < LoopbackReceiver::kMaxPending; ++i)
        idle.push_back(std::make_unique<Client>(l.receiver));
    // With kMaxPending silent connections already held, this one is one too many, and the first of
    // them has to make room.
    Client browser(l.receiver);
    EXPECT_TRUE(waitUntil([&] { return idle.front()->closed(); })) << "the oldest connection stays";
    EXPECT_FALSE(browser.closed());
    // The newcomer is not merely kept open: its request, sent late, still gets through.
    browser.socket.write("GET /?state=st8&code=c HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(waitUntil([&l] { return l.arrived; }));
    EXPECT_EQ(await(l.receiver.next()).query.queryItemValue("code"), "c");
}
