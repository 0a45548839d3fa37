#pragma once

#include <wx/colour.h>

#include <array>
#include <string_view>

class ModelBase;

// One display colour the user may choose: where it is stored ("Colors/" + key
// + "-red", "-green", "-blue"), the window that edits it on the display
// configuration page, the model operations that set and read it, the colour
// that "Default Colours" sets and the colour the editor shows before the
// model first refreshes it (invalid: none).
struct ColourKey {
    std::string_view key;
    int id;
    void (ModelBase::*setter)(const wxColour&);
    wxColour (ModelBase::*getter)() const;
    wxColour defaultColour;
    wxColour initialColour;
    // Whether the side bar applies the stored colour at start-up.
    bool restored;
};

// Every colour in the order of the configuration page.
const std::array<ColourKey, 14>& ColourKeys();

// The colours the side bar restores, in the order it restores them.
const std::array<const ColourKey*, 13>& RestoredColourKeys();
