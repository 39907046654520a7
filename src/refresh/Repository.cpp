#include "refresh/Repository.h"

#include "appstore/AppStoreSource.h"
#include "core/OffThread.h"
#include "google/ReviewsSource.h"
#include "google/VitalsSource.h"
#include "net/NetworkClient.h"
#include "store/SnapshotFile.h"
#include "store/SnapshotJson.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <thread>

namespace {
const QString kSnapshot = QStringLiteral("snapshot.json");
const QString kSettings = QStringLiteral("settings.json");
const QString kPreview = QStringLiteral("snapshot-preview.json");
const QString kAsc = QStringLiteral("asc.json");

// The file read by `parse`, or none. A file that cannot be read or used is kept aside rather than left for
// the next save to write over: the snapshot holds every review kept beyond the stores' windows, the
// settings the user's choices.
template <class T, class Parse>
QCoro::Task<std::optional<T>> readUsable(LocalFiles files, QString name, Parse parse) {
    std::optional<std::string> text;
    bool unreadable = false;
    try {
        text = co_await files.tryRead(name);
    } catch (const FileError&) {
        // Only noted here, because a catch block cannot contain a co_await; the file is set aside
        // further down.
        unreadable = true;
    }
    std::optional<T> value = text ? parse(std::move(*text)) : std::nullopt;
    // A missing file gives neither a flag nor text, so nothing is set aside for it.
    if (unreadable || (text && !value)) co_await files.setAside(name);
    co_return value;
}
} // namespace

Repository::Repository(LocalFiles files, std::shared_ptr<Protection> protection, RefreshEnvironment env)
    : files_(files), credentials_(std::move(files), std::move(protection)), env_(std::move(env)),
      writer_(std::make_shared<QThreadPool>()) {
    writer_->setMaxThreadCount(1);
    if (!env_.wait)
        env_.wait = [](int ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); };
    if (!env_.newPlainClient) env_.newPlainClient = [] { return std::make_unique<NetworkClient>(); };
}

QCoro::Task<Settings> Repository::settings() const {
    const std::optional<Settings> settings = co_await readUsable<Settings>(
        files_, kSettings, [](const std::string& text) { return Settings::parse(text); });
    // A missing, unreadable or unparsable file ends in the defaults.
    co_return settings.value_or(Settings{});
}

QCoro::Task<> Repository::saveSettings(Settings settings) const {
    co_await files_.write(kSettings, settings.toJson());
}

QCoro::Task<std::optional<Snapshot>> Repository::cached() const {
    // Tens of megabytes with every review: the window stays responsive while they are read.
    if (!files_.exists(kSnapshot)) co_return std::nullopt;
    std::optional<std::string> failure;
    std::optional<Snapshot> snapshot;
    bool present = false;
    // The worker gets its own copy and so does not depend on this object while it reads.
    const LocalFiles files = files_;
    // Started in a statement of its own: GCC 12 destroys the temporaries of a co_await expression twice.
    auto reading = offThread([files] { return readSnapshotFile(files, kSnapshot); });
    try {
        StoredSnapshot stored = co_await reading;
        present = stored.present;
        snapshot = std::move(stored.snapshot);
    } catch (const FileError& e) {
        // Kept as text, since setting the file aside needs a co_await, which a catch block cannot
        // hold.
        failure = e.what();
    }
    // Present without a snapshot means the file was read but could not be used. A file that
    // vanished after the check above is not present and counts as simply missing.
    if (failure || (present && !snapshot)) {
        if (failure) qWarning("Cannot read the snapshot: %s", failure->c_str());
        co_await files.setAside(kSnapshot);
    }
    co_return snapshot;
}

QCoro::Task<std::optional<Snapshot>> Repository::preview() const {
    const LocalFiles files = files_;
    auto reading = offThread([files]() -> std::optional<Snapshot> {
        const std::optional<FileStamp> current = files.stamp(kSnapshot);
        if (!current) return std::nullopt;
        std::optional<SnapshotJson::Preview> preview;
        try {
            // Its parts read side by side, one core left to the window being built meanwhile, and at least
            // two threads, as with two cores the window mostly waits for the preview. More than six were no
            // sooner: the threads then wait on each other for fresh memory.
            const unsigned cores = std::thread::hardware_concurrency();
            // Mapped, not copied: the text is only walked once.
            if (const auto mapped = files.tryMapNow(kPreview))
                preview = SnapshotJson::readPreview(mapped->text(), std::clamp(cores, 3u, 7u) - 1);
        } catch (const FileError& e) {
            qWarning("Cannot read the snapshot preview: %s", e.what());
        }
        if (!preview || preview->of != *current) return std::nullopt;
        return std::move(preview->snapshot);
    });
    co_return co_await reading;
}

QCoro::Task<Snapshot> Repository::withReply(Snapshot snapshot, std::string packageName, std::string reviewId,
                                            std::string text) const {
    const DateTime now = env_.now();
    std::vector<AppData> apps = snapshot.apps.items();
    for (AppData& app : apps) {
        if (app.app.packageName != packageName) continue;
        std::vector<Review> reviews = app.reviews.items();
        for (Review& r : reviews)
            if (r.id() == reviewId) r = r.withReply(text, now);
        app.reviews = std::move(reviews);
    }
    snapshot.apps = std::move(apps);
    auto saving = saveSnapshot(snapshot);
    co_await saving;
    co_return snapshot;
}

QCoro::Task<> Repository::saveSnapshot(Snapshot snapshot) const {
    if (snapshot.partial) throw StateError("A partial snapshot cannot be saved.");
    // The snapshot's lists are shared and never changed, so the writer reads them while the screens do.
    auto writing = offThread(
        [files = files_, snapshot = std::move(snapshot)] {
            files.writeNow(kSnapshot, [&snapshot](const std::function<void(std::string_view)>& write) {
                SnapshotJson::write(snapshot, write);
            });
            // Only a help for the next start: without it the whole snapshot is read before the first frame.
            try {
                const std::optional<FileStamp> of = files.stamp(kSnapshot);
                if (!of) return;
                files.writeNow(
                    kPreview,
                    [&snapshot, &of](const std::function<void(std::string_view)>& write) {
                        SnapshotJson::writePreview(snapshot, *of, write);
                    },
                    false);
            } catch (const FileError& e) {
                qWarning("Cannot write the snapshot preview: %s", e.what());
            }
        },
        writer_.get());
    co_await writing;
}

QCoro::Task<std::optional<AscCredentials>> Repository::ascCredentials() const {
    try {
        // Only FileError counts as having no key. Other exceptions pass through, which lets
        // appStore() tell a locked key from a missing one.
        if (auto text = credentials_.read(kAsc)) co_return AscCredentials::fromJson(*text);
    } catch (const FileError&) {
    }
    co_return std::nullopt;
}

bool Repository::hasAsc() const {
    return credentials_.exists(kAsc);
}

QCoro::Task<> Repository::saveAsc(AscCredentials credentials) const {
    credentials_.write(kAsc, credentials.toJson());
    // Nothing is awaited; this only makes the function a coroutine.
    co_return;
}

QCoro::Task<> Repository::clearAsc() const {
    credentials_.remove(kAsc);
    co_return;
}
QCoro::Task<> Repository::replyPlay(HttpClient& client, std::string packageName, std::string reviewId,
                                    std::string text) {
    GoogleApiClient publisher(client, env_.endpoints.androidPublisher);
    ReviewsSource reviews(publisher);
    // Awaited here instead of handing the task back, since `publisher` and `reviews` live in this
    // coroutine and must outlast the request.
    co_await reviews.reply(std::move(packageName), std::move(reviewId), std::move(text));
}

QCoro::Task<std::optional<std::string>> Repository::sampleReport(HttpClient& client, std::string packageName,
                                                                 ErrorIssue issue) {
    VitalsSource vitals(client, env_.endpoints.reporting);
    // `vitals` is a local too, so the report has to be awaited before returning.
    auto report = co_await vitals.sampleReport(std::move(packageName), std::move(issue));
    co_return report;
}

QCoro::Task<> Repository::tryAppStore(AscCredentials credentials) {
    std::unique_ptr<HttpClient> client = env_.newPlainClient();
    // Declared after the client and before the source, so on every exit the source is destroyed
    // first and the client last.
    const ClosesClient closes{*client};
    AppStoreSource source(*client, std::move(credentials), env_.endpoints.appStoreConnectApi, env_.now);
    // Signing first reads the private key, so a key that cannot be used fails before any request.
    source.auth();
    // The list is discarded; what counts is that the call did not throw.
    co_await source.apps();
}

QCoro::Task<> Repository::replyAppStore(AscCredentials credentials, std::string reviewId, std::string text) {
    std::unique_ptr<HttpClient> client = env_.newPlainClient();
    const ClosesClient closes{*client};
    AppStoreSource source(*client, std::move(credentials), env_.endpoints.appStoreConnectApi, env_.now);
    // Runs without guard(), so a failure reaches the caller at once and is not retried.
    co_await source.reply(std::move(reviewId), std::move(text));
}
