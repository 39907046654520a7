#pragma once

#include "core/Records.h"
#include "google/GoogleApiClient.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One app's installs over a period: days oldest first, countries most installs first.
struct InstallsResult {
    std::vector<InstallDay> days;
    std::vector<CountryInstalls> countries;
    bool isEmpty() const { return days.empty() && countries.empty(); }
};

// Anything that reads an app's installs for the days from `from` to `to`, both included.
class InstallsFetcher {
public:
    virtual ~InstallsFetcher() = default;
    virtual QCoro::Task<InstallsResult> fetch(std::string packageName, QDate from, QDate to) = 0;
};

// The install reports of one Play reports bucket, read through the Cloud Storage JSON API.
class InstallsSource : public InstallsFetcher {
public:
    // `storage` is based on the Cloud Storage endpoint; `bucket` is already normalised.
    InstallsSource(GoogleApiClient& storage, std::string bucket)
        : storage_(storage), bucket_(std::move(bucket)) {}

    // Month keys (`202503`) from the month of `from` to that of `to`, oldest first.
    static std::vector<std::string> months(QDate from, QDate to);

    QCoro::Task<InstallsResult> fetch(std::string packageName, QDate from, QDate to) override;
    // The whole object; none when it does not exist.
    QCoro::Task<std::optional<QByteArray>> download(std::string objectName);

    const std::string& bucket() const { return bucket_; }

private:
    GoogleApiClient& storage_;
    std::string bucket_;
};

// Several reports buckets asked in turn until one has figures for the app.
class MultiInstallsSource : public InstallsFetcher {
public:
    explicit MultiInstallsSource(std::vector<std::unique_ptr<InstallsFetcher>> sources)
        : sources_(std::move(sources)) {}
    explicit MultiInstallsSource(std::vector<InstallsSource> sources);

    QCoro::Task<InstallsResult> fetch(std::string packageName, QDate from, QDate to) override;

private:
    std::vector<std::unique_ptr<InstallsFetcher>> sources_;
};
