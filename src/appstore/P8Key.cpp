#include "appstore/P8Key.h"

#include "core/Base64.h"
#include "core/Errors.h"
#include "core/l10n.h"

#include <QString>
#include <optional>
#include <vector>

namespace {

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kOctetString = 0x04;

// One DER value: its first tag byte and its contents.
struct DerValue {
    unsigned char tag = 0;
    std::string_view contents;
};

// Reads the value at the start of `in` and moves past it; none when it is cut short or not DER.
std::optional<DerValue> readValue(std::string_view& in) {
    size_t at = 0;
    const auto next = [&]() -> std::optional<unsigned char> {
        if (at >= in.size()) return std::nullopt;
        return static_cast<unsigned char>(in[at++]);
    };
    const auto tag = next();
    if (!tag) return std::nullopt;
    if ((*tag & 0x1f) == 0x1f) {
        // A tag number beyond 30 goes on in base-128 bytes.
        std::optional<unsigned char> b;
        do {
            b = next();
            if (!b) return std::nullopt;
        } while (*b & 0x80);
    }
    const auto first = next();
    if (!first) return std::nullopt;
    size_t length = *first;
    if (*first & 0x80) {
        const int count = *first & 0x7f;
        // Indefinite lengths are not DER, and no key needs more than four length bytes.
        if (count == 0 || count > 4) return std::nullopt;
        length = 0;
        for (int i = 0; i < count; ++i) {
            const auto b = next();
            if (!b) return std::nullopt;
            length = length << 8 | *b;
        }
    }
    if (length > in.size() - at) return std::nullopt;
    DerValue value{*tag, in.substr(at, length)};
    in.remove_prefix(at + length);
    return value;
}

// The elements of a SEQUENCE; none when the value is not one or an element is malformed.
std::optional<std::vector<DerValue>> sequence(std::string_view der) {
    const auto outer = readValue(der);
    if (!outer || outer->tag != kSequence) return std::nullopt;
    std::vector<DerValue> elements;
    std::string_view rest = outer->contents;
    while (!rest.empty()) {
        const auto element = readValue(rest);
        if (!element) return std::nullopt;
        elements.push_back(*element);
    }
    return elements;
}

// The contents of the OCTET STRING at `index` of the SEQUENCE in `der`.
std::optional<std::string_view> octetsAt(std::string_view der, size_t index) {
    const auto elements = sequence(der);
    if (!elements || elements->size() <= index || (*elements)[index].tag != kOctetString) return std::nullopt;
    return (*elements)[index].contents;
}

// The text without PEM marker lines ("-----" upper-case letters and spaces "-----").
std::string withoutMarkers(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 5) == "-----") {
            size_t j = i + 5;
            while (j < text.size() && ((text[j] >= 'A' && text[j] <= 'Z') || text[j] == ' '))
                ++j;
            if (j > i + 5 && text.substr(j, 5) == "-----") {
                i = j + 5;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// Without any white space, and without the byte order mark an editor may put in front.
std::string withoutSpace(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.removeIf([](QChar c) { return c.isSpace() || c == QChar(0xfeff); });
    return s.toStdString();
}

} // namespace

EcPrivateKey parseP8(std::string_view text) {
    const auto der = base64Decode(withoutSpace(withoutMarkers(text)));
    if (!der)
        throw FormatError(
            L10n::t(".p8 dosyası okunamadı (PEM değil).", "Couldn't read the .p8 file (not PEM)."));
    // PrivateKeyInfo's privateKey holds an ECPrivateKey, whose second element is the scalar.
    const auto inner = octetsAt(*der, 2);
    const auto scalar = inner ? octetsAt(*inner, 1) : std::nullopt;
    if (!scalar)
        throw FormatError(L10n::t(".p8 dosyası App Store Connect API anahtarı gibi görünmüyor.",
                                  "The .p8 file doesn't look like an App Store Connect API key."));
    return {toBigInt(*scalar)};
}
