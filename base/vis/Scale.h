#pragma once

#include "base/vis/LineGeometry.h"

#include <vtkAssembly.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class vtkActor;
class vtkTransform;

// A ruler beside the radar images: one assembly of line and text actors that
// the owner places, shows and colours. A rebuild replaces the assembly, so the
// owner swaps it in its renderer around every rebuild.
class Scale {
public:
    using Point = LineGeometry::Point;

    // Tick and label loops stop after this many values, far beyond any scan,
    // so that a length from a damaged scan cannot stall the program.
    static constexpr long MaxTicks = 100000;

    Scale();
    Scale(const Scale&) = delete;
    Scale& operator=(const Scale&) = delete;
    virtual ~Scale();

    vtkAssembly* GetAssembly() const { return assembly_; }
    // Labels included.
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // The first part's colour; the array is left untouched without one.
    void GetColor(double rgb[3]) const;

    // Whether value lies within 0.1 of a multiple of interval.
    static bool IsNearMultiple(double value, double interval);
    // first + k * step for k = firstIndex, firstIndex + 1, ... while the value
    // does not pass `last` in the step's direction (or, without includeLast,
    // reach it); at most MaxTicks values.
    static std::vector<double> Steps(double first, double step, int firstIndex, double last,
                                     bool includeLast);

protected:
    // Builds the parts and gives them the rulers' grey.
    void Fill(const std::function<void()>& buildParts);
    // Replaces the assembly by a newly filled one that keeps the old one's
    // position, orientation, visibility and first part's colour.
    void Renew(const std::function<void()>& buildParts);
    void AddLines(const LineGeometry& geometry, float lineWidth);
    // The text, shaped by the transform (scale and turn), placed at position.
    vtkActor* AddLabel(const std::string& text, vtkTransform* transform, const Point& position);
    // A filled box behind a label that lies in a plane of constant x, `pad`
    // wider than the text on every side and `behind` further along x, so
    // that a bright line or bar of the picture under it does not run
    // through the text. Its colour stands out from the label's: black
    // behind a light label, white behind a dark one.
    void AddBacking(vtkActor* label, double pad, double behind);
    void AddPart(vtkActor* part);
    // The value, or 0 with a log record when it is not finite.
    static double FiniteOrZero(double value, const char* what);
    // Fixed notation with that many decimals, whatever the locale.
    static std::string Fixed(double value, int decimals);

private:
    vtkSmartPointer<vtkAssembly> assembly_;
    // Parts of the assembly that take the backing colour, not the label's.
    std::vector<vtkActor*> backings_;
};

// A ruler along the depth (x) of a cross section.
class DepthScale : public Scale {
public:
    // Millimetres or inches.
    struct UnitSet {
        double labelInterval;
        double majorLength;
        double tickStep;
        double minorLength;
    };

protected:
    DepthScale(const UnitSet& millimetres, const UnitSet& inches);
    // Chooses the units and the end; a non-finite end counts as 0.
    void Choose(bool inch, double end);
    std::vector<double> TickValues() const;
    double TickLength(double v) const;
    // One label per label interval from the start, the first naming the unit;
    // each is turned by 90 degrees about z and scaled by textScale.
    void AddLabels(double textScale, const std::function<Point(double w)>& position);

    double start_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    double end_ = 0.0;
    UnitSet millimetres_;
    UnitSet inches_;
    const UnitSet* units_;
};

// Ticks from the line (y, z) towards +z beside a vertical image scan.
class ScaleImageScanDepthVertical : public DepthScale {
public:
    ScaleImageScanDepthVertical();
    void Rebuild(bool inch, double end);

private:
    void BuildParts();
};

// Ticks towards +y with labels of a chosen size.
class ScaleImageScanDepthHorizontal : public DepthScale {
public:
    ScaleImageScanDepthHorizontal();
    void Rebuild(int labelSize, bool inch, double end);

private:
    void BuildParts();

    int labelSize_ = 30;
};

// A dashed axis with ticks across it and labels.
class ScaleDepth : public DepthScale {
public:
    // Dashes and gaps of the axis (mm), a few pixels in the 2D view at its
    // default zoom.
    static constexpr double AxisDash = 2.0;

    ScaleDepth();
    void Rebuild(bool inch, double end);

private:
    void BuildParts();
};

// Ticks towards -y with small labels beside a quick scan.
class ScaleQuickScanDepth : public DepthScale {
public:
    ScaleQuickScanDepth();
    void Rebuild(bool inch, double end);

private:
    void BuildParts();
};
