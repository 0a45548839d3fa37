#pragma once

#include <array>

// Where the 2D view places its parts. The view plane carries (horizontal,
// vertical) = world (y, z): the top view at its natural place, the X section
// below it and the Y section to its right, each shifted so that depth grows
// away from its surface line. All lengths mm.
struct Layout2D {
    struct Inputs {
        std::array<double, 3> scanSize{}; // depth, along X, along Y
        double sampleDistance = 0.0;      // the X direction's second spacing
        double scanOffsetX = 0.0;
        double totalDepthOffset = 0.0;
        double stageShiftX = 0.0; // how far the shown stage starts above, X direction
        double stageShiftY = 0.0;
        bool quickScan = false;
    };
    using Point = std::array<double, 2>; // (horizontal, vertical)

    static Layout2D Compute(const Inputs& in);

    double g = 0.0;  // gap between the top view and the sections
    double a = 0.0;  // start of the cursor line along X
    double d = 0.0;  // start of the cursor line along Y
    double e = 0.0;  // end of the cursor line along X
    double f = 0.0;  // end of the cursor line along Y
    double h = 0.0;  // vertical shift of the X section image
    double k = 0.0;  // horizontal shift of the Y section image
    double m0 = 0.0; // vertical range of the Y section's lines
    double m = 0.0;
    // Ends of the X-section lines (slab and surface) and of the Y-section lines.
    std::array<Point, 2> sectionLineX{};
    std::array<Point, 2> sectionLineY{};
};
