/*
 * Converts between the whole-number values of the processing choices, the names shown for them and
 * the texts their settings are stored under. Each table is indexed by the value itself, so an
 * entry's position is its meaning. The public functions are thin wrappers that pair one table with
 * a shared lookup: number to display name, number to stored key, or key back to number. Colour
 * schemes and colours have their own conversions at the end.
 */
#include "base/model/SettingsKeys.h"

#include <wx/translation.h>

#include <array>
#include <string_view>

namespace {
// One row per value, in value order; a null name means the value has none.
struct Names {
    // Must be non-null wherever the stored key is, because the lookup tests only the key before
    // this text is used.
    const char* display;
    const char* stored;
};

// Display name and key may differ: index 0 shows "Fast" but is stored as "Fk". Rewording a key
// would stop texts stored under the old one from being matched.
constexpr std::array<Names, 2> Migrations{
    {{wxTRANSLATE("Fast"), "Fk"}, {wxTRANSLATE("Advanced"), "Kirchhoff"}}};
// Value 3 has no algorithm; the surface mask shows its key untranslated.
constexpr std::array<Names, 5> BgRemovals{{{wxTRANSLATE("Selective"), "Selective"},
                                           {wxTRANSLATE("Median"), "Median"},
                                           {wxTRANSLATE("High pass"), "High pass"},
                                           {nullptr, nullptr},
                                           {".Surface", "Surface"}}};
constexpr std::array<Names, 2> AutoGains{
    {{wxTRANSLATE("Standard"), "Standard"}, {wxTRANSLATE("Deep"), "Deep"}}};
constexpr std::array<Names, 2> SumUpTypes{{{wxTRANSLATE("Max"), "Max"}, {wxTRANSLATE("Mean"), "Mean"}}};
// The digit in the display name is one above the value: value 0 shows "1 Default" and is stored as
// "Default".
constexpr std::array<Names, 5> CrossSectionData{{{wxTRANSLATE("1 Default"), "Default"},
                                                 {wxTRANSLATE("2 Focused"), "Focused"},
                                                 {wxTRANSLATE("3 Gained"), "Gained"},
                                                 {wxTRANSLATE("4 Filtered"), "Filtered"},
                                                 {wxTRANSLATE("5 Raw"), "Raw"}}};
// One text per scheme, matched and returned as the key. The lookups make no null check here, so
// every slot needs a text.
constexpr std::array<const char*, 9> ColorSchemes{
    wxTRANSLATE(wxTRANSLATE("Blue")), wxTRANSLATE("Gray"), wxTRANSLATE("Copper"), wxTRANSLATE("Dark blue"),
    wxTRANSLATE("Gray inverse"),      wxTRANSLATE("Red"),  wxTRANSLATE("Orange"), wxTRANSLATE("Pink"),
    wxTRANSLATE("Dark gray")};

template <std::size_t N> const Names* Row(const std::array<Names, N>& table, std::int32_t value) {
    // The sign is tested before the cast, since a negative value would turn into a huge index. For
    // BgRemovals, 3 fails on its null key and 5 on the size.
    if (value < 0 || static_cast<std::size_t>(value) >= N || table[value].stored == nullptr)
        return nullptr;
    return &table[value];
}

template <std::size_t N>
wxString Display(const std::array<Names, N>& table, std::int32_t value, bool translate) {
    const Names* row = Row(table, value);
    if (row == nullptr)
        return wxString();
    const wxString name = wxString::FromUTF8(row->display);
    // wxTRANSLATE only marks a literal for extraction, so the catalogue lookup has to happen here,
    // at each call.
    return translate ? wxGetTranslation(name) : name;
}

template <std::size_t N> std::string Stored(const std::array<Names, N>& table, std::int32_t value) {
    const Names* row = Row(table, value);
    return row == nullptr ? std::string() : std::string(row->stored);
}

template <std::size_t N>
std::optional<std::int32_t> FromStored(const std::array<Names, N>& table, const std::string& key) {
    // The null test must come first, as comparing a std::string with a null pointer is undefined.
    // Matching is exact, including case: "Median" gives 1, "median" gives no value.
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].stored != nullptr && key == table[i].stored)
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}
} // namespace

wxString MigrationAlgorithmName(std::int32_t index) { return Display(Migrations, index, true); }
wxString BgRemovalModeName(std::int32_t mode) { return Display(BgRemovals, mode, mode != 4); }
wxString AutoGainModeName(std::int32_t mode) { return Display(AutoGains, mode, true); }
wxString SumUpTypeName(std::int32_t type) { return Display(SumUpTypes, type, true); }
wxString CrossSectionDataName(std::int32_t type) { return Display(CrossSectionData, type, true); }

std::string MigrationAlgorithmKey(std::int32_t index) { return Stored(Migrations, index); }
std::string BgRemovalModeKey(std::int32_t mode) { return Stored(BgRemovals, mode); }
std::string AutoGainModeKey(std::int32_t mode) { return Stored(AutoGains, mode); }
std::string SumUpTypeKey(std::int32_t type) { return Stored(SumUpTypes, type); }
std::string CrossSectionDataKey(std::int32_t type) { return Stored(CrossSectionData, type); }

std::string ColorSchemeKey(std::int32_t scheme) {
    // Out-of-range schemes give an empty text, which matches no entry when read back.
    if (scheme < 0 || static_cast<std::size_t>(scheme) >= ColorSchemes.size())
        return {};
    return ColorSchemes[scheme];
}

std::optional<std::int32_t> MigrationAlgorithmFromKey(const std::string& key) {
    return FromStored(Migrations, key);
}
std::optional<std::int32_t> BgRemovalModeFromKey(const std::string& key) {
    return FromStored(BgRemovals, key);
}
std::optional<std::int32_t> AutoGainModeFromKey(const std::string& key) { return FromStored(AutoGains, key); }
std::optional<std::int32_t> SumUpTypeFromKey(const std::string& key) { return FromStored(SumUpTypes, key); }
std::optional<std::int32_t> CrossSectionDataFromKey(const std::string& key) {
    return FromStored(CrossSectionData, key);
}

std::optional<std::int32_t> ColorSchemeFromKey(const std::string& key) {
    for (std::size_t i = 0; i < ColorSchemes.size(); ++i)
        if (key == ColorSchemes[i])
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// Alpha is not written, so a translucent colour loses it. Red 255, green 128, blue 0 gives
// "RGB(255,128,0)".
std::string ColourToString(const wxColour& colour) {
    return "RGB(" + std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," +
           std::to_string(colour.Blue()) + ")";
}

std::optional<wxColour> ColourFromString(const std::string& text) {
    wxColour colour;
    // Colour names need wx's colour database, which a program without a GUI
    // may not have made; the numeric forms parse without it.
    if (!colour.Set(wxString::FromUTF8(text)) || !colour.IsOk())
        return std::nullopt;
    return colour;
}
