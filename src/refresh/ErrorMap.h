#pragma once

#include "core/SourceFailure.h"

#include <string>
#include <vector>

// The sources that failed in one refresh, in the order the failures happened.
class ErrorMap {
public:
    // A source of the same app failing again keeps its place and takes the new failure.
    void set(Source source, const std::string& app, Failure failure);
    const std::vector<SourceFailure>& entries() const { return entries_; }

private:
    std::vector<SourceFailure> entries_;
};
