/*
 * Maps a scheme index to a new colour table or to its translated name. Both functions check the
 * index first, so one out of range gives null or an empty string.
 */
#include "base/model/ColorSchemes.h"

#include "base/model/SettingsKeys.h"
#include "base/vis/LookupTable.h"

#include <wx/translation.h>

#include <array>

namespace {
using Factory = std::unique_ptr<LookupTable> (*)();

template <typename Table> std::unique_ptr<LookupTable> Make() { return std::make_unique<Table>(); }

// The position is the scheme index, 0 for JetLUT to 8 for BoneLUT, and must match the order behind
// ColorSchemeKey.
const std::array<Factory, ColorSchemeCount> Tables{Make<JetLUT>,   Make<GreyLUT>,    Make<CopperLUT>,
                                                   Make<Gssi3LUT>, Make<InvGreyLUT>, Make<HotLUT>,
                                                   Make<HsvLUT>,   Make<PinkLUT>,    Make<BoneLUT>};

bool Known(int scheme) { return scheme >= 0 && scheme < ColorSchemeCount; }
} // namespace

std::unique_ptr<LookupTable> CreateColorSchemeTable(int scheme) {
    return Known(scheme) ? Tables[static_cast<std::size_t>(scheme)]() : nullptr;
}

std::string ColorSchemeName(int scheme) {
    if (!Known(scheme))
        return {};
    return wxGetTranslation(wxString::FromUTF8(ColorSchemeKey(scheme))).utf8_string();
}
