#include "TextUtil.h"

#include <QString>

std::string trimmed(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
}
