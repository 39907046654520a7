#pragma once

#include "crypto/Protection.h"
#include "store/LocalFiles.h"

#include <memory>

// Reads and writes the files that hold credentials, sealed with the per-user protection.
class CredentialFiles {
public:
    CredentialFiles(LocalFiles files, std::shared_ptr<Protection> protection)
        : files_(std::move(files)), protection_(std::move(protection)) {}

    // The plain text of the file; none when it does not exist or is sealed and cannot be opened here.
    std::optional<std::string> read(const QString& name) const;
    void write(const QString& name, const std::string& plain) const;
    void remove(const QString& name) const { files_.removeNow(name); }
    bool exists(const QString& name) const { return files_.exists(name); }

private:
    LocalFiles files_;
    std::shared_ptr<Protection> protection_;
};
