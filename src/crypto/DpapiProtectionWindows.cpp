/*
 * Seals text with Windows DPAPI and stores it as a marker followed by Base64, so the result is
 * still text. The marker alone decides how a stored text is read: with it the rest is decoded and
 * decrypted, without it the text is returned as it is. That is why `protect` can fall back to the
 * plain text when sealing fails and `unprotect` still reads it.
 */
#include "core/Base64.h"
#include "crypto/Protection.h"

#include <windows.h>

#include <dpapi.h>

#include <string_view>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32")
#endif

namespace {
// Part of the stored format: files sealed under a different marker would be taken for plain text.
constexpr std::string_view kMarker = "tallymere-dpapi:1:";

// An output blob that DPAPI allocated, released with LocalFree.
struct LocalBuffer {
    // Starts out null, so the destructor frees nothing when the DPAPI call fails before
    // allocating.
    DATA_BLOB blob{};
    ~LocalBuffer() {
        if (blob.pbData) LocalFree(blob.pbData);
    }
};

// Borrows the string's memory without copying, so the string must outlive the blob. The const_cast
// is there because the blob's pointer type is not const.
DATA_BLOB input(std::string_view s) {
    DATA_BLOB b;
    b.cbData = DWORD(s.size());
    b.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(s.data()));
    return b;
}

// Seals with the user's DPAPI master key: readable only by this user, without a prompt.
class DpapiProtection : public Protection {
public:
    std::string protect(const std::string& plain) override {
        DATA_BLOB in = input(plain);
        LocalBuffer out;
        // The size test comes first, so a length cut off by the DWORD cast never reaches DPAPI.
        if (plain.size() > MAXDWORD || !CryptProtectData(&in, L"Tallymere", nullptr, nullptr, nullptr,
                                                         CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
            return plain;
        const std::string_view sealed(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
        return std::string(kMarker) + base64Encode(sealed);
    }

    bool isSealed(const std::string& stored) const override {
        return std::string_view(stored).starts_with(kMarker);
    }

    std::optional<std::string> unprotect(const std::string& stored) override {
        if (!isSealed(stored)) return stored;
        std::string_view text = std::string_view(stored).substr(kMarker.size());
        // Tolerate the line end an editor may add.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        const auto sealed = base64Decode(text);
        if (!sealed || sealed->size() > MAXDWORD) return std::nullopt;
        DATA_BLOB in = input(*sealed);
        LocalBuffer out;
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                &out.blob))
            return std::nullopt;
        std::string plain(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
        // Wipes DPAPI's copy of the plain text before `out` releases the memory.
        SecureZeroMemory(out.blob.pbData, out.blob.cbData);
        return plain;
    }
};
} // namespace

std::unique_ptr<Protection> platformProtection() {
    return std::make_unique<DpapiProtection>();
}
