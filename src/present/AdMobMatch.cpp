#include "present/AdMobMatch.h"

#include <QString>

namespace {
// Lower case, then only ASCII letters and digits: letters with diacritics are dropped, not folded.
std::string normalised(const std::string& text) {
    const QString lower = QString::fromStdString(text).toLower();
    std::string out;
    for (QChar c : lower)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += static_cast<char>(c.unicode());
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

std::map<std::string, std::string> admobToPackage(const std::vector<AdMobApp>& admobApps,
                                                  const std::vector<PlayApp>& storeApps) {
    std::vector<std::string> titles;
    titles.reserve(storeApps.size());
    for (const auto& app : storeApps)
        titles.push_back(normalised(app.title));
    std::map<std::string, std::string> out;
    for (const auto& admob : admobApps) {
        if (admob.packageName) {
            out[admob.id] = *admob.packageName;
            continue;
        }
        const std::string name = normalised(admob.name);
        if (name.empty()) continue;
        for (size_t i = 0; i < storeApps.size(); ++i)
            // A title with nothing left after normalising would be the start of every name: it matches none.
            if (!titles[i].empty() && (startsWith(titles[i], name) || startsWith(name, titles[i]))) {
                out[admob.id] = storeApps[i].packageName;
                break;
            }
    }
    return out;
}
