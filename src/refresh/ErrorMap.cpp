#include "refresh/ErrorMap.h"

void ErrorMap::set(const std::string& label, std::string message) {
    for (auto& [key, value] : entries_)
        if (key == label) {
            value = std::move(message);
            return;
        }
    entries_.emplace_back(label, std::move(message));
}
