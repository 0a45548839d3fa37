#include "base/vis/LengthScales.h"

#include <vtkActor.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double MillimetresPerFoot = 12 * MillimetresPerInch;
constexpr double MetresPerMillimetre = 0.001;
// The strip's cross lines, brackets and labels every half metre or foot.
constexpr double HalfMetre = 500.0;
// The grid labels' backings: their margin around the text, as a share of the
// label's size, and how far they lie behind it (mm), between the grid and the
// top view's picture.
constexpr double LabelPad = 0.15;
constexpr double LabelBackingBehind = 0.5;

// Fixed notation, a blank and the unit.
std::string Label(const std::string& number, const char* unit) { return number + " " + unit; }

// The closed outlines of the axis legend at the grid's corner, as (y, z).
using Outline = std::vector<std::array<double, 2>>;
const Outline LegendShapes[] = {
    // arrow along +z
    {{-65, -40}, {-55, -40}, {-55, 20}, {-45, 20}, {-60, 40}, {-75, 20}, {-65, 20}},
    // arrow along +y
    {{-40, -65}, {-40, -55}, {20, -55}, {20, -45}, {40, -60}, {20, -75}, {20, -65}},
    // the letter Y beyond the +z arrow
    {{-60, 80}, {-50, 60}, {-40, 60}, {-55, 90}, {-55, 120}, {-65, 120}, {-65, 90}, {-80, 60}, {-70, 60}},
    // the letter X beyond the +y arrow
    {{80, -70},
     {90, -90},
     {100, -90},
     {85, -60},
     {100, -30},
     {90, -30},
     {80, -50},
     {70, -30},
     {60, -30},
     {75, -60},
     {60, -90},
     {70, -90}},
};

} // namespace

ScaleQuickScanLength::ScaleQuickScanLength()
    : millimetres_{500, 50, 100, 30, 50, 25, 10, 20, 50, 30, 25}, inches_{MillimetresPerFoot,
                                                                          50,
                                                                          MillimetresPerFoot / 2,
                                                                          30,
                                                                          25.4,
                                                                          25,
                                                                          12.7,
                                                                          20,
                                                                          MillimetresPerFoot / 2,
                                                                          30,
                                                                          25},
      units_(&millimetres_) {
    Fill([this] { BuildParts(); });
}

void ScaleQuickScanLength::Rebuild(const double& length, bool inch) {
    units_ = inch ? &inches_ : &millimetres_;
    end_ = start_ + FiniteOrZero(length, "length");
    Renew([this] { BuildParts(); });
}

void ScaleQuickScanLength::AddTicks(double step, double majorInterval, double majorLength, double minorLength,
                                    float lineWidth) {
    LineGeometry ticks;
    for (double v : Steps(start_, end_ < start_ ? -step : step, 0, end_, true)) {
        const double length = IsNearMultiple(v, majorInterval) ? majorLength : minorLength;
        ticks.Line({x0_, v, z_}, {x0_ - length, v, z_});
    }
    AddLines(ticks, lineWidth);
}

void ScaleQuickScanLength::BuildParts() {
    const UnitSet& u = *units_;
    LineGeometry rails;
    rails.Line({x0_, start_, z_}, {x0_, end_, z_});
    rails.Line({x0_ - u[shortCoarseLength], start_, z_}, {x0_ - u[shortCoarseLength], end_, z_});
    AddLines(rails, 2);
    AddTicks(u[coarseStep], u[labelInterval], u[longCoarseLength], u[shortCoarseLength], 2);
    AddTicks(u[fineStep], u[longFineInterval], u[shortCoarseLength], u[shortFineLength], 1);

    // Every second block of the band is filled, counted from the start
    // towards the end.
    LineGeometry band;
    const double block = u[blockLength];
    const double inner = x0_ - u[bandInner], outer = x0_ - u[bandOuter];
    for (long k = 1; k < 2 * MaxTicks; k += 2) {
        double a, b;
        if (end_ > start_) {
            a = k * block;
            b = std::min((k + 1) * block, end_);
            if (a > end_)
                break;
        } else {
            a = -k * block;
            b = -(k - 1) * block;
            if (a < end_)
                break;
        }
        band.Triangle({inner, a, z_}, {outer, a, z_}, {inner, b, z_});
        band.Triangle({outer, a, z_}, {inner, b, z_}, {outer, b, z_});
    }
    AddLines(band, 1);

    const bool inch = units_ == &inches_;
    const double step = u[labelInterval];
    for (double w : Steps(start_, end_ < start_ ? -step : step, 0, end_, true)) {
        const std::string text = inch ? Label(Fixed(w / MillimetresPerFoot, 0), "ft")
                                      : Label(Fixed(w * MetresPerMillimetre, 1), "m");
        vtkNew<vtkTransform> transform;
        transform->RotateWXYZ(90.0, 0.0, 0.0, 1.0);
        transform->Scale(15.0, 15.0, 15.0);
        AddLabel(text, transform, {x0_ - u[shortCoarseLength] - 5.0, w, z_});
    }
}

ScaleTopView::ScaleTopView() {
    Fill([this] { BuildParts(); });
}

void ScaleTopView::Rebuild(int cellCount, const double& length, bool inch) {
    n_ = cellCount;
    length_ = FiniteOrZero(length, "length");
    inch_ = inch;
    Renew([this] { BuildParts(); });
}

double ScaleTopView::StripStep() const { return inch_ ? MillimetresPerFoot : HalfMetre; }

void ScaleTopView::BuildParts() {
    // A strip gets narrower cells and keeps clear of the scan's edge.
    s_ = n_ == 1 ? 120.0 : 150.0;
    f_ = n_ == 1 ? 15.0 : 0.0;
    AddFrame();
    AddDashedLines();
    const double mark = n_ > 4 ? 30.0 : 20.0;
    AddBrackets(mark);
    AddLabels(mark);
}

void ScaleTopView::AddGridLines(LineGeometry& geometry, int i, bool dashed) const {
    const double at = i * s_, extent = n_ * s_;
    const Point lines[2][2] = {{{x_, y0_ + at, z0_ + f_}, {x_, y0_ + at, z0_ + f_ + extent}},
                               {{x_, y0_, z0_ + f_ + at}, {x_, y0_ + extent, z0_ + f_ + at}}};
    for (const auto& line : lines) {
        if (dashed)
            geometry.Dashes(line[0], line[1], GridDash, GridGap);
        else
            geometry.Line(line[0], line[1]);
    }
}

void ScaleTopView::AddFrame() {
    LineGeometry frame;
    if (n_ == 1) {
        frame.Polyline({{x_, y0_, z0_ + f_},
                        {x_, y0_, z0_ + f_ + s_},
                        {x_, y0_ + length_, z0_ + f_ + s_},
                        {x_, y0_ + length_, z0_ + f_}},
                       true);
    } else {
        for (long i = 0; i <= n_ && i < 4 * MaxTicks; i += 4)
            AddGridLines(frame, static_cast<int>(i), false);
        for (const Outline& shape : LegendShapes) {
            std::vector<Point> corners;
            for (const auto& [y, z] : shape)
                corners.push_back({x_, y, z});
            frame.Polyline(corners, true);
        }
    }
    // The quarter arc at the corner shows which way the scan ran.
    const double r = s_ / 4.0, sign = n_ == 1 && length_ < 0 ? -1.0 : 1.0;
    std::vector<Point> arc;
    for (int i = 0; i < 16; ++i) {
        const double theta = vtkMath::RadiansFromDegrees(6.0 * i);
        arc.push_back({x_, y0_ + sign * r * std::cos(theta), z0_ + f_ + r * std::sin(theta)});
    }
    frame.Polyline(arc, false);
    AddLines(frame, 2);
}

void ScaleTopView::AddDashedLines() {
    LineGeometry dashed;
    if (n_ == 1) {
        const double t = StripStep();
        for (double y : Steps(y0_, length_ < 0 ? -t : t, 0, y0_ + length_, true))
            dashed.Dashes({x_, y, z0_ + f_}, {x_, y, z0_ + f_ + s_}, GridDash, GridGap);
    } else {
        for (int i = 0; i < std::min<long>(n_, MaxTicks); ++i)
            if (i % 4 != 0)
                AddGridLines(dashed, i, true);
    }
    AddLines(dashed, 1);
}

void ScaleTopView::AddBrackets(double mark) {
    LineGeometry brackets;
    const double low = z0_ + f_, high = z0_ + f_ + 2 * mark;
    if (n_ == 1) {
        const double t = StripStep();
        for (double y : Steps(y0_, length_ < 0 ? -t : t, 1, y0_ + length_, true))
            brackets.Polyline({{x_, y, high}, {x_, y + 5 * mark, high}, {x_, y + 5 * mark, low}}, false);
    } else {
        const int q = n_ < 5 ? 1 : 2;
        for (long c = q; c < n_ && c < q * MaxTicks; c += q) {
            const double at = c * s_;
            brackets.Polyline(
                {{x_, y0_ + at, high}, {x_, y0_ + at + 4 * mark, high}, {x_, y0_ + at + 4 * mark, low}},
                false);
            brackets.Polyline(
                {{x_, y0_, high + at}, {x_, y0_ + 4 * mark, high + at}, {x_, y0_ + 4 * mark, low + at}},
                false);
        }
    }
    AddLines(brackets, 1);
}

void ScaleTopView::AddLabels(double mark) {
    const double far = n_ == 1 ? y0_ + length_ : y0_ + n_ * s_;
    const double u = n_ == 1 ? StripStep() : n_ <= 4 ? s_ : 2 * s_;
    for (double v : Steps(y0_, far < y0_ ? -u : u, 1, far, false)) {
        // A grid's cells are 150 mm, so its inches need a decimal.
        const std::string text = n_ == 1 ? (inch_ ? Label(Fixed(v / MillimetresPerFoot, 0), "ft")
                                                  : Label(Fixed(v * MetresPerMillimetre, 1), "m"))
                                 : inch_ ? Label(Fixed(v / MillimetresPerInch, 1), "")
                                         : Label(Fixed(v, 0), "");
        vtkNew<vtkTransform> transform;
        transform->RotateWXYZ(90.0, 0.0, 0.0, 1.0);
        transform->RotateWXYZ(270.0, 1.0, 0.0, 0.0);
        transform->Scale(mark, mark, mark);
        vtkActor* label = AddLabel(text, transform, {x_, v + 0.3 * mark, z0_ + f_ + 1.5 * mark});
        AddBacking(label, LabelPad * mark, LabelBackingBehind);
        if (n_ > 1) {
            // The same distance along z.
            vtkNew<vtkActor> copy;
            copy->ShallowCopy(label);
            copy->SetPosition(x_, y0_ + 0.3 * mark, z0_ + f_ + (v - y0_) + 1.5 * mark);
            AddPart(copy);
            AddBacking(copy, LabelPad * mark, LabelBackingBehind);
        }
    }
}
