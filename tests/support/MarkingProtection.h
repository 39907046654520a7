#pragma once

#include "crypto/Protection.h"

// Protection that marks what it seals, so tests see that credential files pass through it; `available`
// false stands for a secret store that is locked or away.
class MarkingProtection : public Protection {
public:
    bool available = true;

    std::string protect(const std::string& plain) override { return available ? "sealed:" + plain : plain; }
    std::optional<std::string> unprotect(const std::string& stored) override {
        if (!isSealed(stored)) return stored;
        if (available && stored.rfind("sealed:", 0) == 0) return stored.substr(7);
        return std::nullopt;
    }
    bool isSealed(const std::string& stored) const override { return stored.rfind("sealed", 0) == 0; }
};
