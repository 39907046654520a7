#pragma once

#include "crypto/Protection.h"

// Stores files as they are: for tests whose subject is not the secret store.
class PlainProtection : public Protection {
public:
    std::string protect(const std::string& plain) override { return plain; }
    std::optional<std::string> unprotect(const std::string& stored) override { return stored; }
    bool isSealed(const std::string&) const override { return false; }
};
