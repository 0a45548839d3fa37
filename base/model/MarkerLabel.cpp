/*
 * Draws a round label from three VTK followers, text, ring and disc, which share one position,
 * scale and camera. SetText runs the text through a source and a centring filter, measures it and
 * cuts ring and disc to its size; the setters for place, scale, camera and colours touch the
 * followers alone and leave the geometry as it is. The constructor only wires the pipelines, so
 * ring and disc stay empty until the first SetText or Build.
 */
#include "base/model/MarkerLabel.h"

#include <vtkCellArray.h>
#include <vtkFollower.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkVectorText.h>

#include <algorithm>
#include <cmath>

namespace {
// 64 segments of Pi / 32 each add up to 2 Pi, so this count and the step in Build must change
// together.
constexpr int Segments = 64;
// The segment angle keeps the value the labels were always drawn with.
constexpr double Pi = 3.14159265;
// In the label's units before scaling: the text stands this far in front of the disc, which would
// otherwise share its plane and fight it for depth.
constexpr double TextLift = 0.05;
constexpr double DiscMargin = 0.25;
constexpr double RingWidth = 0.125;

void Colour(vtkFollower* follower, const wxColour& colour) {
    follower->GetProperty()->SetColor(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}

vtkSmartPointer<vtkFollower> MakeFollower(vtkPolyDataMapper* mapper, double r, double g, double b) {
    auto follower = vtkSmartPointer<vtkFollower>::New();
    follower->SetMapper(mapper);
    follower->GetProperty()->SetColor(r, g, b);
    return follower;
}
} // namespace

// The weights add up to 1, so the luminance runs from 0 to 255. Pure red gives 0.299 * 255 = 76
// and a white disc, pure green 0.587 * 255 = 150 and a black one.
wxColour LabelDiscColour(const wxColour& marker) {
    const double luminance = 0.299 * marker.Red() + 0.587 * marker.Green() + 0.114 * marker.Blue();
    return luminance > 128.0 ? wxColour(0, 0, 0) : wxColour(255, 255, 255);
}

MarkerLabel::MarkerLabel()
    : text_(vtkSmartPointer<vtkVectorText>::New()),
      centredText_(vtkSmartPointer<vtkTransformPolyDataFilter>::New()),
      ring_(vtkSmartPointer<vtkPolyData>::New()), disc_(vtkSmartPointer<vtkPolyData>::New()),
      textMapper_(vtkSmartPointer<vtkPolyDataMapper>::New()),
      ringMapper_(vtkSmartPointer<vtkPolyDataMapper>::New()),
      discMapper_(vtkSmartPointer<vtkPolyDataMapper>::New()) {
    // The text is connected by ports, so a later change flows through to the mapper by itself.
    // Ring and disc are fixed data objects that Build refills, so their mappers keep the same
    // input.
    centredText_->SetInputConnection(text_->GetOutputPort());
    centredText_->SetTransform(vtkSmartPointer<vtkTransform>::New());
    textMapper_->SetInputConnection(centredText_->GetOutputPort());
    ringMapper_->SetInputData(ring_);
    discMapper_->SetInputData(disc_);
    textFollower_ = MakeFollower(textMapper_, 0.0, 0.0, 0.0);
    ringFollower_ = MakeFollower(ringMapper_, 0.75, 0.0, 0.0);
    discFollower_ = MakeFollower(discMapper_, 1.0, 1.0, 1.0);
}

void MarkerLabel::Build() {
    // The source runs only on demand; without this the bounds would be those of the previous text.
    text_->Update();
    double b[6];
    text_->GetOutput()->GetBounds(b);
    const double w = std::abs(b[1] - b[0]);
    const double h = std::abs(b[3] - b[2]);
    // Moves the middle of the text's box to the origin, which is the ring's centre: x from 0 to 2
    // gives a shift of -1.
    textCentring_ = {-(b[0] + b[1]) / 2.0, -(b[2] + b[3]) / 2.0, TextLift};
    auto shift = vtkSmartPointer<vtkTransform>::New();
    shift->Translate(textCentring_.data());
    centredText_->SetTransform(shift);

    // The longer side decides: a text 2 wide and 1 high gives r1 = 2 / 2 + 0.25 = 1.25 and r2 =
    // 1.375.
    const double r1 = (h > w ? h : w) / 2.0 + DiscMargin;
    const double r2 = r1 + RingWidth;
    const double step = Pi / 32.0;
    auto points = vtkSmartPointer<vtkPoints>::New();
    auto ring = vtkSmartPointer<vtkCellArray>::New();
    auto disc = vtkSmartPointer<vtkCellArray>::New();
    // Point 0 is the common tip of the disc's wedges. Each segment adds four points of its own,
    // 257 in all, and neighbours repeat the points on their shared edge.
    points->InsertNextPoint(0.0, 0.0, 0.0);
    for (vtkIdType k = 0; k < Segments; ++k) {
        const double a0 = static_cast<double>(k) * step;
        const double a1 = static_cast<double>(k + 1) * step;
        const vtkIdType p = points->InsertNextPoint(r1 * std::cos(a0), r1 * std::sin(a0), 0.0);
        const vtkIdType q = points->InsertNextPoint(r1 * std::cos(a1), r1 * std::sin(a1), 0.0);
        const vtkIdType outerP = points->InsertNextPoint(r2 * std::cos(a0), r2 * std::sin(a0), 0.0);
        const vtkIdType outerQ = points->InsertNextPoint(r2 * std::cos(a1), r2 * std::sin(a1), 0.0);
        // The strip between the circles is split from p to outerQ. Both triangles and the wedge
        // run counter-clockwise, so they face the same way.
        const vtkIdType first[3] = {p, outerP, outerQ};
        const vtkIdType second[3] = {p, outerQ, q};
        const vtkIdType wedge[3] = {0, p, q};
        ring->InsertNextCell(3, first);
        ring->InsertNextCell(3, second);
        disc->InsertNextCell(3, wedge);
    }
    // Emptied and refilled in place, since the mappers hold these very objects.
    ring_->Initialize();
    ring_->SetPoints(points);
    ring_->SetPolys(ring);
    disc_->Initialize();
    disc_->SetPoints(points);
    disc_->SetPolys(disc);
    PlaceFollowers();
}

void MarkerLabel::SetText(const std::string& text) {
    text_->SetText(text.c_str());
    Build();
}

// The source holds a null pointer until a text is set, and a std::string must not be made from
// one.
std::string MarkerLabel::GetText() const { return text_->GetText() != nullptr ? text_->GetText() : ""; }

// Scaling works about the disc's centre, so the label grows in place, and its margin and text lift
// grow with it.
void MarkerLabel::SetScale(double scale) {
    scale_ = scale;
    for (vtkFollower* follower : {textFollower_.Get(), ringFollower_.Get(), discFollower_.Get()})
        follower->SetScale(scale);
    PlaceFollowers();
}

void MarkerLabel::SetCamera(vtkCamera* camera) {
    for (vtkFollower* follower : {textFollower_.Get(), ringFollower_.Get(), discFollower_.Get()})
        follower->SetCamera(camera);
    PlaceFollowers();
}

void MarkerLabel::SetPosition(double x, double y, double z) {
    position_ = {x, y, z};
    PlaceFollowers();
}

void MarkerLabel::SetColors(const wxColour& ring, const wxColour& disc, const wxColour& text) {
    Colour(ringFollower_, ring);
    Colour(discFollower_, disc);
    Colour(textFollower_, text);
}

void MarkerLabel::AddToRenderer(vtkRenderer* renderer) {
    for (vtkFollower* follower : {textFollower_.Get(), ringFollower_.Get(), discFollower_.Get()})
        renderer->AddActor(follower);
    PlaceFollowers();
}

// The label keeps its followers and can be added again unchanged. Dropping a label without this
// call leaves it drawn, as the renderer holds references to them too.
void MarkerLabel::RemoveFromRenderer(vtkRenderer* renderer) {
    for (vtkFollower* follower : {textFollower_.Get(), ringFollower_.Get(), discFollower_.Get()})
        renderer->RemoveActor(follower);
}

// Starts with each minimum above its maximum, VTK's sign for no bounds, and returns that when no
// part has any.
std::array<double, 6> MarkerLabel::GetBounds() const {
    std::array<double, 6> all{1.0, -1.0, 1.0, -1.0, 1.0, -1.0};
    for (vtkFollower* follower : {textFollower_.Get(), ringFollower_.Get(), discFollower_.Get()}) {
        const double* b = follower->GetBounds();
        if (b == nullptr || b[0] > b[1])
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            // An axis that is still inverted takes the part's values as they are; later parts
            // widen it: -0.5 to 0.5 joined with -1.4 to 1.4 gives -1.4 to 1.4.
            const bool first = all[2 * axis] > all[2 * axis + 1];
            all[2 * axis] = first ? b[2 * axis] : std::min(all[2 * axis], b[2 * axis]);
            all[2 * axis + 1] = first ? b[2 * axis + 1] : std::max(all[2 * axis + 1], b[2 * axis + 1]);
        }
    }
    return all;
}

vtkFollower* MarkerLabel::GetTextFollower() const { return textFollower_; }
vtkFollower* MarkerLabel::GetRingFollower() const { return ringFollower_; }
vtkFollower* MarkerLabel::GetDiscFollower() const { return discFollower_; }
vtkPolyData* MarkerLabel::GetRing() const { return ring_; }
vtkPolyData* MarkerLabel::GetDisc() const { return disc_; }

// All three get the same point; the text's lead over the disc lies in its geometry, so it turns
// with the camera.
void MarkerLabel::PlaceFollowers() {
    for (vtkFollower* follower : {textFollower_.Get(), ringFollower_.Get(), discFollower_.Get()})
        follower->SetPosition(position_.data());
}
