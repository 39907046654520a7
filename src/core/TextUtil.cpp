#include "core/TextUtil.h"

#include <QString>

namespace {
// An ASCII byte that is not white space: no trimming can start or end there.
bool plainEnd(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x80;
}
} // namespace

std::string trimmed(std::string_view s) {
    // Most texts need nothing trimmed; only the others pay for Unicode's notion of white space.
    if (s.empty() || (plainEnd(s.front()) && plainEnd(s.back()))) return std::string(s);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
}
