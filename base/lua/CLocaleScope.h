#pragma once

#include <clocale>
#include <locale.h>

namespace Lua {

// Switches the calling thread, and only it, to the C locale while the object
// lives: Lua formats and parses numbers and compiles number literals through
// the C library, which must then use a point whatever the user's locale is.
// The process locale, which other threads and the GUI toolkit share, stays.
class CLocaleScope {
public:
    CLocaleScope() : cLocale_(newlocale(LC_ALL_MASK, "C", locale_t{})) {
        if (cLocale_)
            previous_ = uselocale(cLocale_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    ~CLocaleScope() {
        if (cLocale_) {
            uselocale(previous_);
            freelocale(cLocale_);
        }
    }

private:
    locale_t cLocale_;
    locale_t previous_ = locale_t{};
};

} // namespace Lua
