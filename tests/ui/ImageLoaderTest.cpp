/*
 * Checks that images are fetched once, kept in memory and announced to the lists that draw them. A
 * local HTTP server on its own thread supplies a tiny PNG and counts requests, while the loader is
 * polled from the test's thread with the event loop running. ImageLoader::instance() is shared by
 * the tests and remembers results, so each test uses addresses of its own. The repaint tests count
 * paint events on a list's viewport, setting the count to zero after the first drawing so that
 * only the arrival is measured.
 */
#include "ui/artwork/ImageLoader.h"
#include "present/Metrics.h"
#include "ui/StateController.h"
#include "ui/artwork/AppIcon.h"
#include "ui/reviews/ReviewList.h"
#include "ui/reviews/ReviewViews.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace {
// An image server on loopback that counts what it is asked for.
struct ImageServer {
    httplib::Server server;
    std::thread thread;
    // Atomic because the handlers count on the server's threads while the test reads from its own.
    std::atomic<int> hits{0};
    int port = 0;

    // Makes an 8 by 4 picture in memory, registers the two addresses and starts listening. An
    // address without a handler, such as /gone.png, is answered with 404 and is not counted.
    ImageServer() {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        const std::string body = png.toStdString();
        server.Get("/icon.png", [this, body](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(body, "image/png");
        });
        server.Get("/broken.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("not an image", "image/png");
        });
        // No kept connections, so the server stops at once.
        server.set_keep_alive_max_count(1);
        // Binding happens here and only the listening moves to the thread, so the port is known
        // when the constructor returns and url() can be used at once.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // stop() makes listen_after_bind() return, and the join waits for that. Without the join,
    // destroying a thread that is still joinable would end the program.
    ~ImageServer() {
        server.stop();
        thread.join();
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
};

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++count_;
        // False lets the event go on to the widget, so counting does not keep it from being
        // painted.
        return false;
    }

private:
    QEvent::Type type_;
    // The caller's own variable, which therefore has to outlive the filter; the tests declare it
    // first.
    int& count_;
};

// Asks again until the loader has an answer, running the event loop in between so that the reply
// can arrive on this thread. Asking again while loading starts no second download. After five
// seconds it gives up and returns the state as it is, still loading.
ImageLoader::Result waitFor(const QString& url) {
    QElapsedTimer t;
    t.start();
    auto r = ImageLoader::instance().request(url);
    while (r.state == ImageLoader::State::loading && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        r = ImageLoader::instance().request(url);
    }
    return r;
}
} // namespace

TEST(ImageLoader, LoadsOnceThenAnswersFromMemoryAndRemembersFailures) {
    ImageServer server;
    const QString icon = server.url("/icon.png");
    EXPECT_EQ(ImageLoader::instance().request(icon).state, ImageLoader::State::loading);
    EXPECT_EQ(ImageLoader::instance().request(icon).state, ImageLoader::State::loading); // one request only
    const auto loaded = waitFor(icon);
    ASSERT_EQ(loaded.state, ImageLoader::State::ready);
    EXPECT_EQ(loaded.image.size(), QSize(8, 4));
    EXPECT_EQ(ImageLoader::instance().request(icon).state, ImageLoader::State::ready);
    EXPECT_EQ(server.hits, 1);

    // Three ways to fail: a body that is no image, a missing page and a text that is no address.
    for (const QString& bad :
         {server.url("/broken.png"), server.url("/gone.png"), QStringLiteral("no address")})
        EXPECT_EQ(waitFor(bad).state, ImageLoader::State::failed) << bad.toStdString();
    // The count is taken after the failures, so an unchanged value shows that the failed address
    // was not asked for again.
    const int hits = server.hits;
    EXPECT_EQ(ImageLoader::instance().request(server.url("/broken.png")).state, ImageLoader::State::failed);
    EXPECT_EQ(server.hits, hits);
}

TEST(ImageLoader, ListsThatDrawIconsRepaintWhenOneArrives) {
    ImageServer server;
    QListView list;
    AppIcon::repaintOnArrival(list);
    list.show();
    int painted = 0;
    EventCounter counter(QEvent::Paint, painted);
    list.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Showing the list has painted it once already; from here on only the icon's arrival should
    // cause a paint.
    painted = 0;
    // The query makes this an address of its own for the loader, while the server still matches it
    // by its path.
    ASSERT_EQ(waitFor(server.url("/icon.png?list")).state, ImageLoader::State::ready);
    QCoreApplication::processEvents();
    EXPECT_GE(painted, 1);
}

// The inbox's cards show their app's icon: when it arrives, the list draws them again.
TEST(ImageLoader, TheInboxRepaintsItsCardsWhenAnAppIconArrives) {
    ImageServer server;
    AppData app;
    app.app = {"com.example.notes", "Notes"};
    // AppIcon::address leaves an address with a query as it is, so the icon is requested from the
    // server under exactly this text.
    app.iconUrl = server.url("/icon.png").toStdString() + "?inbox";
    app.reviews =
        std::vector<Review>{Review(ReviewFields{.id = "r1", .author = "A", .stars = 4, .text = "Nice"})};
    Snapshot snapshot;
    snapshot.apps = std::vector<AppData>{app};
    const auto metrics = std::make_shared<const Metrics>(snapshot, Range::d28);
    StateController controller;
    ReviewViews views;
    ReviewList inbox(controller, views, "inbox", true, ReviewFilter{});
    inbox.resize(900, 600);
    // The app is taken from the metrics' own snapshot, not from the local one, so the pointer
    // stays valid for as long as the metrics are held.
    inbox.show(metrics, {&metrics->snapshot().apps[0]});
    // ReviewList has a show() of its own, which hides the one from QWidget; the qualified name is
    // needed to make the widget visible.
    inbox.QWidget::show();
    auto* list = inbox.findChild<QListView*>(QStringLiteral("reviewList"));
    ASSERT_TRUE(list);
    int painted = 0;
    EventCounter counter(QEvent::Paint, painted);
    list->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Without a first drawing, the repaint counted below could simply be that first one.
    ASSERT_GE(painted, 1) << "the card was never drawn";
    painted = 0;
    const QString asked = AppIcon::address(metrics->snapshot().apps[0], 18);
    ASSERT_NE(waitFor(asked).state, ImageLoader::State::loading);
    QCoreApplication::processEvents();
    EXPECT_GE(painted, 1);
}
