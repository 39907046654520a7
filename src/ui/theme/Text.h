#pragma once

#include "core/l10n.h"

#include <QKeySequence>
#include <QString>
#include <string_view>

// The text of the language in force, for widgets.
inline QString tr2(std::string_view tr, std::string_view en) {
    return QString::fromStdString(L10n::t(tr, en));
}

// A control's name with the key that does the same, for its tooltip: "Refresh (F5)".
inline QString withKey(const QString& name, const QKeySequence& key) {
    return QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText));
}

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
