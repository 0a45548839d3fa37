#pragma once

#include <locale>
#include <optional>

// A German locale, whose decimal separator is a comma, for tests that check
// that numbers are written and read with a point whatever the locale. A fresh
// machine has only C and POSIX, so the locale is generated once into the build
// folder and found through LOCPATH. Empty when it cannot be made.
std::optional<std::locale> CommaDecimalLocale();

// Makes `locale` the global C++ and C locale for a scope.
class ScopedGlobalLocale {
public:
    explicit ScopedGlobalLocale(const std::locale& locale) : previous_(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(previous_); }
    ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
    ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

private:
    std::locale previous_;
};
