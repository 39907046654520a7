#pragma once

#include "core/SourceFailure.h"

#include <string>

// The label of a failed source in the language in force: "Reviews · Notes", "AdMob".
std::string sourceLabel(const SourceFailure& f);
// Its message in the language in force; an entry of an older file as it was written.
std::string sourceMessage(const SourceFailure& f);
