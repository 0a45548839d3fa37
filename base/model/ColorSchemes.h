#pragma once

#include <memory>
#include <string>

class LookupTable;

// The cross sections' colour schemes 0..8; their stored names are the
// settings keys (ColorSchemeKey).
constexpr int ColorSchemeCount = 9;

// A new colour table of the scheme; none for an index outside 0..8.
std::unique_ptr<LookupTable> CreateColorSchemeTable(int scheme);
// The stored name through the translation catalogue; empty outside 0..8.
std::string ColorSchemeName(int scheme);
