/*
 * Draws depth rulers from tick lines and turned text labels, kept as actors in one assembly. A
 * ruler's constructor and its Rebuild both end in BuildParts, which reads the units and end held
 * by DepthScale and adds lines before any labels. Choose therefore has to run before Renew. A
 * ruler just constructed has its end at 0 and shows a single tick until Rebuild gives it a length.
 * Colouring walks the parts already in the assembly, so it comes after building.
 */
#include "base/vis/Scale.h"
#include "common/Log.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <vtkVectorText.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace {

constexpr std::uint8_t Grey = 180;
constexpr double MillimetresPerInch = 25.4;

} // namespace

Scale::Scale() : assembly_(vtkSmartPointer<vtkAssembly>::New()) {}

Scale::~Scale() = default;

void Scale::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Luminance above the middle counts as light.
    const double backing = 0.299 * r + 0.587 * g + 0.114 * b > 128.0 ? 0.0 : 1.0;
    // Only parts present now are coloured; one added later keeps its own colour until the next
    // call. The rulers' grey has a luminance of 180, above 128, so its backings turn black.
    vtkProp3DCollection* parts = assembly_->GetParts();
    for (int i = 0; i < parts->GetNumberOfItems(); ++i) {
        auto* actor = vtkActor::SafeDownCast(parts->GetItemAsObject(i));
        if (!actor)
            continue;
        if (std::find(backings_.begin(), backings_.end(), actor) != backings_.end())
            actor->GetProperty()->SetColor(backing, backing, backing);
        else
            actor->GetProperty()->SetColor(r / 255.0, g / 255.0, b / 255.0);
    }
}

void Scale::GetColor(double rgb[3]) const {
    if (vtkActor* first = FirstActorPart(assembly_))
        first->GetProperty()->GetColor(rgb);
}

bool Scale::IsNearMultiple(double value, double interval) {
    const double r = std::fmod(std::abs(value), interval);
    return std::min(std::abs(r), std::abs(r - interval)) < 0.1;
}

std::vector<double> Scale::Steps(double first, double step, int firstIndex, double last, bool includeLast) {
    std::vector<double> values;
    for (long k = firstIndex; values.size() < static_cast<std::size_t>(MaxTicks); ++k) {
        // Multiplying by k instead of adding step each time keeps rounding errors from piling up
        // along a long ruler. From 0 in steps of 50 up to 120 this gives 0, 50 and 100; an end
        // below the start gives nothing.
        const double v = first + static_cast<double>(k) * step;
        const bool within =
            step > 0 ? (includeLast ? v <= last : v < last) : (includeLast ? v >= last : v > last);
        if (!within)
            break;
        values.push_back(v);
    }
    return values;
}

void Scale::Fill(const std::function<void()>& buildParts) {
    buildParts();
    // Has to follow buildParts, as SetColor reaches only parts that are already in the assembly.
    SetColor(Grey, Grey, Grey);
}

void Scale::Renew(const std::function<void()>& buildParts) {
    // The old assembly's state is read before the assembly is replaced. Only what is read here
    // carries over: a scale set on the assembly by its owner would be lost.
    double position[3], orientation[3];
    assembly_->GetPosition(position);
    assembly_->GetOrientation(orientation);
    const auto colour = FirstPartColorBytes(assembly_);
    const int visible = assembly_->GetVisibility();
    assembly_ = vtkSmartPointer<vtkAssembly>::New();
    // These are plain pointers to actors that the old assembly kept alive; left in the list they
    // could dangle, or match a new actor at the same address.
    backings_.clear();
    Fill(buildParts);
    assembly_->SetPosition(position);
    assembly_->SetOrientation(orientation);
    // Overrides the grey that Fill has just given, and picks the backings' colour again to suit.
    SetColor(colour[0], colour[1], colour[2]);
    assembly_->SetVisibility(visible);
}

void Scale::AddLines(const LineGeometry& geometry, float lineWidth) {
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(geometry.PolyData());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetLineWidth(lineWidth);
    // The assembly takes its own reference, which keeps the actor alive after the local one goes.
    AddPart(actor);
}

// The transform shapes the text about its own origin and the actor's position is applied
// afterwards, so the text scale does not stretch the position. The returned actor belongs to the
// assembly and should not be kept across a Renew.
vtkActor* Scale::AddLabel(const std::string& text, vtkTransform* transform, const Point& position) {
    vtkNew<vtkVectorText> source;
    source->SetText(text.c_str());
    vtkNew<vtkTransformFilter> shaped;
    shaped->SetTransform(transform);
    shaped->SetInputConnection(source->GetOutputPort());
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(shaped->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    // Full ambient light and no diffuse keep the text's colour under any
    // lighting.
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    actor->SetPosition(position[0], position[1], position[2]);
    AddPart(actor);
    return actor;
}

void Scale::AddBacking(vtkActor* label, double pad, double behind) {
    double bounds[6];
    // The bounds include the actor's position, so the label must be placed before its backing is
    // made. A label reaching from 10 to 50 in y with a pad of 2 gets a box from 8 to 52.
    label->GetBounds(bounds);
    const double x = bounds[0] + behind;
    const double y0 = bounds[2] - pad, y1 = bounds[3] + pad, z0 = bounds[4] - pad, z1 = bounds[5] + pad;
    LineGeometry box;
    box.Triangle({x, y0, z0}, {x, y1, z0}, {x, y1, z1});
    box.Triangle({x, y0, z0}, {x, y1, z1}, {x, y0, z1});
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(box.PolyData());
    vtkNew<vtkActor> backing;
    backing->SetMapper(mapper);
    backing->GetProperty()->SetAmbient(1.0);
    backing->GetProperty()->SetDiffuse(0.0);
    // Listed so that SetColor can tell it from a label; the colour itself is set only there.
    backings_.push_back(backing);
    AddPart(backing);
}

void Scale::AddPart(vtkActor* part) { assembly_->AddPart(part); }

double Scale::FiniteOrZero(double value, const char* what) {
    if (std::isfinite(value))
        return value;
    Log::Stream(Log::warning, "Scale") << "the ruler's " << what << " is not a finite number; drawn as 0";
    return 0.0;
}

std::string Scale::Fixed(double value, int decimals) {
    std::ostringstream text;
    // The classic locale groups no digits: 1000 stays "1000" whatever locale the program has set.
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}

// units_ points into this same object, so a copy would point at the original's units; Scale
// forbids copying.
DepthScale::DepthScale(const UnitSet& millimetres, const UnitSet& inches)
    : millimetres_(millimetres), inches_(inches), units_(&millimetres_) {}

void DepthScale::Choose(bool inch, double end) {
    units_ = inch ? &inches_ : &millimetres_;
    end_ = FiniteOrZero(end, "end");
}

std::vector<double> DepthScale::TickValues() const { return Steps(start_, units_->tickStep, 0, end_, true); }

double DepthScale::TickLength(double v) const {
    return IsNearMultiple(v, units_->labelInterval) ? units_->majorLength : units_->minorLength;
}

void DepthScale::AddLabels(double textScale, const std::function<Point(double w)>& position) {
    const bool inch = units_ == &inches_;
    for (double w : Steps(start_, units_->labelInterval, 0, end_, true)) {
        // The exact comparison holds because the first step is start_ plus zero. In inches the
        // positions stay in millimetres and only the text is converted: 203.2 reads "8".
        const std::string text =
            w == start_ ? (inch ? "in." : "mm") : Fixed(inch ? w / MillimetresPerInch : w, 0);
        vtkNew<vtkTransform> transform;
        transform->RotateWXYZ(90.0, 0.0, 0.0, 1.0);
        transform->Scale(textScale, textScale, textScale);
        AddLabel(text, transform, position(w));
    }
}

namespace {

// The image-scan rulers label every 100 mm or every 4 inches.
constexpr DepthScale::UnitSet ImageScanMillimetres{100, 30, 50, 16};
// 4 inches are 101.6 mm and 50.8 is half of that, so every second tick is a long, labelled one.
constexpr DepthScale::UnitSet ImageScanInches{101.6, 30, 50.8, 16};

} // namespace

ScaleImageScanDepthVertical::ScaleImageScanDepthVertical()
    : DepthScale(ImageScanMillimetres, ImageScanInches) {
    Fill([this] { BuildParts(); });
}

void ScaleImageScanDepthVertical::Rebuild(bool inch, double end) {
    Choose(inch, end);
    Renew([this] { BuildParts(); });
}

void ScaleImageScanDepthVertical::BuildParts() {
    LineGeometry ticks;
    for (double v : TickValues())
        ticks.Line({v, y_, z_}, {v, y_, z_ + TickLength(v)});
    AddLines(ticks, 2);
}

ScaleImageScanDepthHorizontal::ScaleImageScanDepthHorizontal()
    : DepthScale(ImageScanMillimetres, ImageScanInches) {
    Fill([this] { BuildParts(); });
}

void ScaleImageScanDepthHorizontal::Rebuild(int labelSize, bool inch, double end) {
    labelSize_ = labelSize;
    Choose(inch, end);
    Renew([this] { BuildParts(); });
}

void ScaleImageScanDepthHorizontal::BuildParts() {
    LineGeometry ticks;
    for (double v : TickValues())
        ticks.Line({v, y_, z_}, {v, y_ + TickLength(v), z_});
    AddLines(ticks, 2);
    // The turned text rises towards -x, so it starts half a label size past its tick to sit about
    // centred on it: at size 30, the label for 100 starts at 115. In y it starts at 36, clear of
    // the long ticks' end at 30.
    AddLabels(labelSize_, [this](double w) {
        return Point{w + labelSize_ / 2.0, y_ + 1.2 * units_->majorLength, z_};
    });
}

ScaleDepth::ScaleDepth() : DepthScale({50, 30, 10, 16}, {50.8, 30, 12.7, 16}) {
    Fill([this] { BuildParts(); });
}

void ScaleDepth::Rebuild(bool inch, double end) {
    Choose(inch, end);
    Renew([this] { BuildParts(); });
}

void ScaleDepth::BuildParts() {
    LineGeometry axis;
    axis.Dashes({start_, y_, z_}, {end_, y_, z_}, AxisDash, AxisDash);
    AddLines(axis, 2);
    LineGeometry ticks;
    for (double v : TickValues()) {
        // Ticks are centred on the axis: a long one reaches 15 to either side, and the labels
        // start at 18.
        const double half = TickLength(v) / 2.0;
        ticks.Line({v, y_ - half, z_}, {v, y_ + half, z_});
    }
    AddLines(ticks, 2);
    AddLabels(20.0, [this](double w) { return Point{w + 10.0, y_ + 0.6 * units_->majorLength, z_}; });
}

ScaleQuickScanDepth::ScaleQuickScanDepth() : DepthScale({50, 30, 10, 20}, {50.8, 30, 12.7, 20}) {
    Fill([this] { BuildParts(); });
}

void ScaleQuickScanDepth::Rebuild(bool inch, double end) {
    Choose(inch, end);
    Renew([this] { BuildParts(); });
}

void ScaleQuickScanDepth::BuildParts() {
    LineGeometry ticks;
    for (double v : TickValues())
        ticks.Line({v, y_ - TickLength(v), z_}, {v, y_, z_});
    AddLines(ticks, 1);
    // The unit label is wider than the numbers.
    AddLabels(15.0, [this](double w) {
        return Point{w + (w == start_ ? 15.0 : 7.5), y_ + 0.1 * units_->majorLength, z_};
    });
}
