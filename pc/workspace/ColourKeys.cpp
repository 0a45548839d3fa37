/*
 * Keeps the table of display colours in page order and a second list that gives the order for
 * restoring them. The second list holds pointers into the first, found by key, so each colour is
 * described in one place. Both are built on the first call and then live until the program ends.
 */
#include "pc/workspace/ColourKeys.h"

#include "base/model/ModelBase.h"

#include <algorithm>
#include <stdexcept>

// The first row shows how the two colours differ: "Isosurface/x" defaults to (152, 0, 0), but its
// editor starts out showing (128, 0, 0) until the model refreshes it.
const std::array<ColourKey, 14>& ColourKeys() {
    using M = ModelBase;
    // A function-local static keeps one address for the whole run, which the pointers in
    // RestoredColourKeys rely on.
    static const std::array<ColourKey, 14> keys{{
        {"Isosurface/x", 12025, &M::SetSurfaceXColor, &M::GetSurfaceXColor, {152, 0, 0}, {128, 0, 0}, true},
        {"Isosurface/y", 12026, &M::SetSurfaceYColor, &M::GetSurfaceYColor, {152, 0, 0}, {128, 0, 0}, true},
        {"Outline/x", 12028, &M::SetOutlineXColor, &M::GetOutlineXColor, {0, 0, 0}, {0, 0, 0}, true},
        {"Outline/y", 12029, &M::SetOutlineYColor, &M::GetOutlineYColor, {0, 0, 0}, {0, 0, 0}, true},
        {"Grid", 12030, &M::SetGridColor, &M::GetGridColor, {180, 180, 180}, {0, 0, 255}, true},
        {"TopLeftMarker",
         12032,
         &M::SetStartPointColor,
         &M::GetStartPointColor,
         {255, 0, 0},
         {255, 0, 0},
         true},
        {"Cursor", 12034, &M::SetCursorColor, &M::GetCursorColor, {255, 255, 255}, {255, 255, 255}, true},
        {"UncoveredArea",
         12036,
         &M::SetUncoveredAreaColor,
         &M::GetUncoveredAreaColor,
         {255, 255, 255},
         {255, 255, 255},
         true},
        // Written by the page but never restored: the invalid-area colour
        // starts from the model's own value after a restart.
        {"AmbiguousArea",
         12038,
         &M::SetAmbiguousAreaColor,
         &M::GetAmbiguousAreaColor,
         {255, 255, 255},
         {255, 255, 255},
         false},
        {"DepthMarker",
         12040,
         &M::SetDepthMarkerColor,
         &M::GetDepthMarkerColor,
         {255, 0, 0},
         {26, 26, 26},
         true},
        {"DrillholeMarkers",
         12042,
         &M::SetDrillholeMarkersColor,
         &M::GetDrillholeMarkersColor,
         {255, 255, 0},
         {26, 26, 26},
         true},
        {"AnnotationsMarkers",
         12044,
         &M::SetAnnotationMarkersColor,
         &M::GetAnnotationMarkersColor,
         {255, 0, 255},
         {26, 26, 26},
         true},
        {"QsrMarkers",
         12046,
         &M::SetQsrMarkersColor,
         &M::GetQsrMarkersColor,
         {255, 255, 0},
         wxColour(),
         true},
        // Edited by a choice of white and black, not a colour picker.
        {"Background",
         12047,
         &M::SetBackgroundColor,
         &M::GetBackgroundColor,
         {255, 255, 255},
         {255, 255, 255},
         true},
    }};
    return keys;
}

namespace {
// Matches the whole key, case included, and never returns null: an unknown key throws.
const ColourKey* Find(std::string_view key) {
    const auto& keys = ColourKeys();
    const auto found =
        std::find_if(keys.begin(), keys.end(), [&](const ColourKey& k) { return k.key == key; });
    if (found == keys.end())
        throw std::logic_error("unknown colour key");
    return &*found;
}
} // namespace

// Written by hand, not derived from the restored flag, so the two must be kept in step:
// "AmbiguousArea" has the flag false and is absent here, which makes 13 of 14. The array size must
// match the list too, since a larger size would leave null pointers at the end.
const std::array<const ColourKey*, 13>& RestoredColourKeys() {
    // The background comes before the area colours, unlike on the page.
    static const std::array<const ColourKey*, 13> order{
        Find("Isosurface/x"),  Find("Isosurface/y"),  Find("Outline/x"),        Find("Outline/y"),
        Find("Grid"),          Find("TopLeftMarker"), Find("Cursor"),           Find("Background"),
        Find("UncoveredArea"), Find("DepthMarker"),   Find("DrillholeMarkers"), Find("AnnotationsMarkers"),
        Find("QsrMarkers")};
    return order;
}
