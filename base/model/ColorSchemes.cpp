#include "base/model/ColorSchemes.h"

#include "base/vis/LookupTable.h"

#include <wx/translation.h>

#include <array>

namespace {
struct Scheme {
    const char* storedName;
    std::unique_ptr<LookupTable> (*create)();
};

template <typename Table> std::unique_ptr<LookupTable> Make() { return std::make_unique<Table>(); }

const std::array<Scheme, ColorSchemeCount> Schemes{{
    {"Blue", Make<JetLUT>},
    {"Gray", Make<GreyLUT>},
    {"Copper", Make<CopperLUT>},
    {"Dark blue", Make<Gssi3LUT>},
    {"Gray inverse", Make<InvGreyLUT>},
    {"Red", Make<HotLUT>},
    {"Orange", Make<HsvLUT>},
    {"Pink", Make<PinkLUT>},
    {"Dark gray", Make<BoneLUT>},
}};

bool Known(int scheme) { return scheme >= 0 && scheme < ColorSchemeCount; }
} // namespace

std::unique_ptr<LookupTable> CreateColorSchemeTable(int scheme) {
    return Known(scheme) ? Schemes[static_cast<std::size_t>(scheme)].create() : nullptr;
}

std::string ColorSchemeStoredName(int scheme) {
    return Known(scheme) ? Schemes[static_cast<std::size_t>(scheme)].storedName : "";
}

std::string ColorSchemeName(int scheme) {
    if (!Known(scheme))
        return {};
    return wxGetTranslation(wxString::FromUTF8(ColorSchemeStoredName(scheme))).utf8_string();
}
