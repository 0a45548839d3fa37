#pragma once

#include "base/vis/Scale.h"

#include <array>

// The length scale along a quick scan (y), in the plane x0 beside the strip:
// two rails, coarse and fine ticks, a striped band and labels in metres or
// feet.
class ScaleQuickScanLength : public Scale {
public:
    ScaleQuickScanLength();
    // The scale runs from the start to start + length; a non-finite length
    // counts as 0.
    void Rebuild(const double& length, bool inch);

private:
    // Indices into a unit set.
    enum Unit {
        labelInterval,
        longCoarseLength,
        coarseStep,
        shortCoarseLength, // also the long fine length and the rails' spacing
        longFineInterval,
        unused,
        fineStep,
        shortFineLength,
        blockLength,
        bandInner,
        bandOuter,
        unitCount
    };
    using UnitSet = std::array<double, unitCount>;

    void BuildParts();
    void AddTicks(double step, double majorInterval, double majorLength, double minorLength, float lineWidth);

    double x0_ = 50.0;
    double start_ = 0.0;
    double end_ = 1000.0;
    double z_ = 0.0;
    UnitSet millimetres_;
    UnitSet inches_;
    const UnitSet* units_;
};

// The grid, scale and axis legend over the top view: n x n square cells from
// (y0, z0), or with n = 1 a strip of length L along y.
class ScaleTopView : public Scale {
public:
    // Dashes of the grid lines (mm): three on, one off, a few pixels in the
    // 2D view at its default zoom.
    static constexpr double GridDash = 3.0;
    static constexpr double GridGap = 1.0;

    ScaleTopView();
    // A non-finite length counts as 0.
    void Rebuild(int cellCount, const double& length, bool inch);

private:
    void BuildParts();
    void AddFrame();
    void AddDashedLines();
    void AddBrackets(double mark);
    void AddLabels(double mark);
    // The two grid lines at cell boundary i: across y and across z.
    void AddGridLines(LineGeometry& geometry, int i, bool dashed) const;
    // The interval of the strip's cross lines, brackets and labels.
    double StripStep() const;

    double x_ = -1.0;
    double y0_ = 0.0;
    double z0_ = 0.0;
    double s_ = 150.0;
    int n_ = 4;
    double length_ = 0.0;
    double f_ = 0.0;
    bool inch_ = false;
};
