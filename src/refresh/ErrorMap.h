#pragma once

#include "core/Records.h"

#include <string>

// Source labels mapped to readable messages, in the order the failures happened.
class ErrorMap {
public:
    // A label set again keeps its place and takes the new message.
    void set(const std::string& label, std::string message);
    const OrderedMap<std::string>& entries() const { return entries_; }

private:
    OrderedMap<std::string> entries_;
};
