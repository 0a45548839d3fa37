#pragma once

#include <memory>
#include <string>

class LookupTable;

// The cross sections' colour schemes 0..8.
constexpr int ColorSchemeCount = 9;

// A new colour table of the scheme; none for an index outside 0..8.
std::unique_ptr<LookupTable> CreateColorSchemeTable(int scheme);
// The English key the scan's settings store ("Gray inverse"); empty outside 0..8.
std::string ColorSchemeStoredName(int scheme);
// The stored name through the translation catalogue; empty outside 0..8.
std::string ColorSchemeName(int scheme);
