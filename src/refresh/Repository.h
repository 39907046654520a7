#pragma once

#include "core/Records.h"
#include "net/HttpClient.h"
#include "refresh/ErrorMap.h"
#include "store/AscCredentials.h"
#include "store/CredentialFiles.h"
#include "store/Endpoints.h"
#include "store/LocalFiles.h"
#include "store/Settings.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <functional>
#include <optional>

// What a refresh needs from its surroundings; tests set the clock and make the waits instant.
struct RefreshEnvironment {
    Endpoints endpoints;
    std::function<DateTime()> now = [] { return DateTime::now(); };
    // The pause between two tries of a failed call.
    std::function<QCoro::Task<>(int ms)> wait;
    std::function<std::unique_ptr<HttpClient>()> newPlainClient;
};

// The data-collection facade: the stored snapshot, settings and App Store key, and the refresh.
class Repository {
public:
    Repository(LocalFiles files, std::shared_ptr<Protection> protection, RefreshEnvironment env = {});
    virtual ~Repository() = default;

    // The settings on disk, the defaults when there is no file; fails only when the file cannot be read.
    QCoro::Task<Settings> settings() const;
    QCoro::Task<> saveSettings(Settings settings) const;
    // The snapshot of the last refresh; none when missing or damaged in any way. Read and parsed off the
    // calling thread.
    QCoro::Task<std::optional<Snapshot>> cached() const;
    // The partial snapshot kept beside it, quick to read (`Snapshot.partial`: reviews reduced to their
    // marks); none when missing, damaged, or made from another snapshot file than the one there now. Read off
    // the calling thread too, so that the window can be built meanwhile.
    QCoro::Task<std::optional<Snapshot>> preview() const;
    // Records a reply already sent: the review's reply becomes `text`, dated now by the environment's clock,
    // in every entry of that app; the snapshot is saved and returned.
    QCoro::Task<Snapshot> withReply(Snapshot snapshot, std::string packageName, std::string reviewId,
                                    std::string text) const;
    // Writes `snapshot.json`, streamed so the whole text is never held in memory, and its preview; a partial
    // snapshot is refused, as it would lose the reviews. The writing runs on a thread of its own, one save
    // after the other in the order they were asked for, so a later save is never overtaken by an earlier one;
    // done when the file is in place.
    QCoro::Task<> saveSnapshot(Snapshot snapshot) const;
    // The stored App Store key; none when missing or damaged.
    QCoro::Task<std::optional<AscCredentials>> ascCredentials() const;
    // Whether a key is stored, without opening it: no trip to the secret store.
    bool hasAsc() const;
    QCoro::Task<> saveAsc(AscCredentials credentials) const;
    QCoro::Task<> clearAsc() const;

    // One refresh from every source; the new snapshot is already saved when it returns.
    virtual QCoro::Task<Snapshot> refresh(HttpClient& client, std::optional<Snapshot> previous);

    // The App Store part of a refresh: its apps, and the sales by day key.
    virtual QCoro::Task<std::pair<std::vector<AppData>, OrderedMap<SharedList<IosSale>>>>
    appStore(ErrorMap& errors, const std::optional<Snapshot>& previous, QDate from, QDate today);

    // Sends a developer reply to a Play review on the Google client.
    virtual QCoro::Task<> replyPlay(HttpClient& client, std::string packageName, std::string reviewId,
                                    std::string text);
    // The text of one error report of the issue, or none.
    virtual QCoro::Task<std::optional<std::string>> sampleReport(HttpClient& client, std::string packageName,
                                                                 ErrorIssue issue);

    // Lists the App Store apps with the credentials on a plain client of its own, which checks them.
    virtual QCoro::Task<> tryAppStore(AscCredentials credentials);
    // Sends a response to an App Store review on a plain client of its own.
    virtual QCoro::Task<> replyAppStore(AscCredentials credentials, std::string reviewId, std::string text);

    const LocalFiles& files() const { return files_; }

private:
    LocalFiles files_;
    CredentialFiles credentials_;
    RefreshEnvironment env_;
    // One thread: saves land in order. Ending it waits for the saves still queued.
    std::shared_ptr<QThreadPool> writer_;
};
