#pragma once

#include <deque>
#include <string>

// A layer lying over the scanned material (asphalt, screed, tiles) whose
// radar travel time shifts the depth scale.
struct OverlayLayer {
    std::string name;          // UTF-8
    double thickness = 0.0;    // mm
    double permittivity = 1.0; // relative
    bool enabled = true;
};

// The model's ordered overlay layers; the first one is what the property page
// edits. Its JSON text (an array of layers, thickness in metres) is what the
// chains, the scan's settings and scripts exchange.
class OverlayList {
public:
    // Styled text in key order; empty when the JSON library fails.
    std::string ToJson() const;
    // Replaces the layers by those of a UTF-8 text (comments allowed): an
    // array, or null for no layers. Anything else, or a member of a type the
    // layers cannot take, leaves the layers as they were and gives false; a
    // member that makes the depth geometry meaningless (a negative or
    // non-finite permittivity, a non-finite thickness) counts as such.
    bool FromJson(const std::string& text);
    // The apparent depth of the enabled layers in a material of that
    // permittivity, mm.
    double DepthShift(double permittivity) const;

    std::deque<OverlayLayer> layers;
};
