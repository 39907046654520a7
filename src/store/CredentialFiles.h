#pragma once

#include "core/Failure.h"
#include "crypto/Protection.h"
#include "store/LocalFiles.h"

#include <memory>

// A sealed credential file that the per-user protection cannot open now: the secret store is locked,
// away, or holds another key. The file is left as it is.
class ProtectionUnavailable : public AppError {
public:
    explicit ProtectionUnavailable(const QString& name);
    // What a refresh records: worded when shown, in the language on screen then.
    const Failure& failure() const { return failure_; }

private:
    explicit ProtectionUnavailable(Failure failure);
    Failure failure_;
};

// Reads and writes the files that hold credentials, sealed with the per-user protection.
class CredentialFiles {
public:
    CredentialFiles(LocalFiles files, std::shared_ptr<Protection> protection)
        : files_(std::move(files)), protection_(std::move(protection)) {}

    // The plain text of the file; none when it does not exist. Throws ProtectionUnavailable when it is sealed
    // and cannot be opened here. A plain file is sealed in place once the protection answers.
    std::optional<std::string> read(const QString& name) const;
    // Throws ProtectionUnavailable rather than put plain text where a sealed file is.
    void write(const QString& name, const std::string& plain) const;
    void remove(const QString& name) const { files_.removeNow(name); }
    bool exists(const QString& name) const { return files_.exists(name); }

private:
    LocalFiles files_;
    std::shared_ptr<Protection> protection_;
};
