#pragma once

#include "crypto/Protection.h"

#include <mutex>
#include <optional>
#include <string>

// Seals files with one random key kept in the desktop's secret store (libsecret), found by its `purpose`.
class SecretStoreProtection : public Protection {
public:
    static constexpr const char* kPurpose = "file-protection";

    // Another `purpose` gives another key, so tests leave the user's own key alone.
    explicit SecretStoreProtection(std::string purpose = kPurpose);

    std::string protect(const std::string& plain) override;
    std::optional<std::string> unprotect(const std::string& stored) override;
    bool isSealed(const std::string& stored) const override;
    std::string reseal(const std::string& plain) override;

    // Whether a key was found or stored; looks it up until found. Can block on D-Bus or an unlock prompt.
    bool active();

private:
    // `create`: make and store a key when the store holds none.
    const std::string* key(bool create = true);

    const std::string purpose_;
    std::mutex mutex_;
    std::optional<std::string> key_;
};
