#pragma once

#include "core/l10n.h"

// Sets the language for a scope and gives back the one before however the scope ends, so that no test
// leaves its language to the tests after it.
class ScopedLang {
public:
    explicit ScopedLang(AppLang lang) : previous_(L10n::lang()) { L10n::setLang(lang); }
    ~ScopedLang() { L10n::setLang(previous_); }
    // Switches within the scope; the language before the scope still comes back at its end.
    void set(AppLang lang) { L10n::setLang(lang); }
    ScopedLang(const ScopedLang&) = delete;
    ScopedLang& operator=(const ScopedLang&) = delete;

private:
    AppLang previous_;
};
