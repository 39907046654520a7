#include "net/PathSegment.h"

#include <QUrl>

std::string pathSegment(std::string_view text) {
    return QUrl::toPercentEncoding(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}
