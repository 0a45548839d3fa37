#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string>

// The display names of the processing choices and the fixed English texts by
// which the scan's settings store them. A value without a name gives an
// empty text; a text that names nothing gives no value.

// Display names, passed through the translation catalogue where one is
// loaded.
wxString MigrationAlgorithmName(std::int32_t index);
wxString BgRemovalModeName(std::int32_t mode);
wxString AutoGainModeName(std::int32_t mode);
wxString SumUpTypeName(std::int32_t type);
wxString CrossSectionDataName(std::int32_t type);

// Stored texts.
std::string MigrationAlgorithmKey(std::int32_t index);
std::string BgRemovalModeKey(std::int32_t mode);
std::string AutoGainModeKey(std::int32_t mode);
std::string SumUpTypeKey(std::int32_t type);
std::string CrossSectionDataKey(std::int32_t type);
std::string ColorSchemeKey(std::int32_t scheme);

std::optional<std::int32_t> MigrationAlgorithmFromKey(const std::string& key);
std::optional<std::int32_t> BgRemovalModeFromKey(const std::string& key);
std::optional<std::int32_t> AutoGainModeFromKey(const std::string& key);
std::optional<std::int32_t> SumUpTypeFromKey(const std::string& key);
std::optional<std::int32_t> CrossSectionDataFromKey(const std::string& key);
std::optional<std::int32_t> ColorSchemeFromKey(const std::string& key);

// "RGB(r,g,b)", decimal components without blanks.
std::string ColourToString(const wxColour& colour);
// Whatever wx's colour parser accepts (this form and colour names); no value
// for anything else.
std::optional<wxColour> ColourFromString(const std::string& text);
