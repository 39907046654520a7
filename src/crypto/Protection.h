#pragma once

#include <memory>
#include <optional>
#include <string>

// Seals credential files so that only the same user on the same computer can read them back.
class Protection {
public:
    virtual ~Protection() = default;
    // The text to store for `plain`: sealed when the platform's protection answers, else `plain` itself.
    virtual std::string protect(const std::string& plain) = 0;
    // The plain text of a stored file: unsealed, or the file itself when it holds plain text;
    // none when it is sealed but cannot be opened here.
    virtual std::optional<std::string> unprotect(const std::string& stored) = 0;
    // Whether a stored text is in the sealed form, whether or not it can be opened here.
    virtual bool isSealed(const std::string& stored) const = 0;
    // `protect` for a file that was kept plain, at reading time: it may only use protection already set up,
    // never set it up (on Linux, never create a key, which can mean a prompt nobody asked for).
    virtual std::string reseal(const std::string& plain) { return protect(plain); }
};

// The desktop's secret store on Linux, DPAPI in user scope on Windows.
std::unique_ptr<Protection> platformProtection();
