#pragma once

#include "AscCredentials.h"
#include "CredentialFiles.h"
#include "HttpClient.h"
#include "LocalFiles.h"
#include "Records.h"
#include "Settings.h"

#include <QCoro/QCoroTask>
#include <optional>

// The data-collection facade: the stored snapshot, settings and App Store key, and the refresh.
class Repository {
public:
    Repository(LocalFiles files, std::shared_ptr<Protection> protection);
    virtual ~Repository() = default;

    // The settings on disk, the defaults when there is no file; fails only when the file cannot be read.
    QCoro::Task<Settings> settings() const;
    QCoro::Task<> saveSettings(Settings settings) const;
    // The snapshot of the last refresh; none when missing or damaged in any way.
    QCoro::Task<std::optional<Snapshot>> cached() const;
    // Records a reply already sent: the review's reply becomes `text` in every entry of that app; the
    // snapshot is saved and returned.
    QCoro::Task<Snapshot> withReply(Snapshot snapshot, std::string packageName, std::string reviewId,
                                    std::string text) const;
    // Writes `snapshot.json`, streamed so the whole text is never held in memory.
    void saveSnapshot(const Snapshot& snapshot) const;
    // The stored App Store key; none when missing or damaged.
    QCoro::Task<std::optional<AscCredentials>> ascCredentials() const;
    QCoro::Task<> saveAsc(AscCredentials credentials) const;
    QCoro::Task<> clearAsc() const;

    // One refresh from every source; the new snapshot is already saved when it returns.
    virtual QCoro::Task<Snapshot> refresh(HttpClient& client, std::optional<Snapshot> previous);

    const LocalFiles& files() const { return files_; }

private:
    LocalFiles files_;
    CredentialFiles credentials_;
};
