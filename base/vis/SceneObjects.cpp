/*
 * Builds the objects of the 3D and 2D views as short pipelines ending in an actor: iso-surface,
 * image slices, outline, cone and line. Constructors append the stages in the order data passes
 * through them. The cone and the line make their own geometry and connect at once, while the
 * others wait for an input from their owner. The slice setters do nothing until that input is
 * there, so an index has to be set again after connecting.
 */
#include "base/vis/SceneObjects.h"

#include "base/vis/ImageContourFilter.h"
#include "base/vis/LineGeometry.h"
#include "base/vis/LookupTable.h"

#include <vtkActor.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCellArray.h>
#include <vtkConeSource.h>
#include <vtkContourFilter.h>
#include <vtkDemandDrivenPipeline.h>
#include <vtkImageActor.h>
#include <vtkImageClip.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImagePermute.h>
#include <vtkInformation.h>
#include <vtkLookupTable.h>
#include <vtkMath.h>
#include <vtkOutlineFilter.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkStripper.h>
#include <vtkTriangleFilter.h>

#include <algorithm>
#include <cmath>

namespace {

// The display scale of the processed images.
constexpr double FullScale = 65535.0;

// The mapper comes from the rendering back end's object factory, which the
// program registers by linking VTK's OpenGL module.
vtkSmartPointer<vtkPolyDataMapper> NewMapper() { return vtkSmartPointer<vtkPolyDataMapper>::New(); }

// With an empty range (last below first) the result is last, a case in which std::clamp would be
// undefined.
int Clamp(int index, int first, int last) { return std::min(std::max(index, first), last); }

} // namespace

IsoSurface::IsoSurface() {
    AppendStage(vtkSmartPointer<ImageContourFilter>::New());
    auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
    normals->SetFeatureAngle(60.0);
    // The contour's triangles all turn alike already; putting them in order
    // walks the neighbours of every edge, a third of the normals' time.
    normals->ConsistencyOff();
    AppendStage(normals);
    AppendStage(vtkSmartPointer<vtkTriangleFilter>::New());
    AppendStage(vtkSmartPointer<vtkStripper>::New());
    auto mapper = NewMapper();
    // Without this the mapper would colour the surface by its scalars and ignore the actor's
    // colour set below.
    mapper->ScalarVisibilityOff();
    AppendStage(mapper);
    vtkProperty* property = GetActor()->GetProperty();
    property->SetColor(0.6, 0.0, 0.0);
    property->SetAmbient(0.5);
    property->SetDiffuse(0.5);
    // Comes after the stages are appended, since it looks up the contour as the first of them.
    SetThreshold(55);
}

void IsoSurface::SetThreshold(std::int8_t percent) {
    auto* contour = vtkContourFilter::SafeDownCast(FirstStage());
    if (!contour)
        return;
    threshold_ = percent;
    const double value = percent / 100.0 * FullScale;
    // A single value generated over a range is the range's start, so the upper end has no effect
    // here. 55 percent gives a contour at 36044.25.
    contour->GenerateValues(1, value, FullScale);
}

// The stage before the mapper, whose output is the finished stripped surface; this relies on the
// mapper staying last.
vtkPolyDataAlgorithm* IsoSurface::Surface() const {
    const StageList& stages = Stages();
    return stages.size() < 2 ? nullptr : vtkPolyDataAlgorithm::SafeDownCast(stages[stages.size() - 2]);
}

vtkPolyData* IsoSurface::GetPolyOutput() {
    vtkPolyDataAlgorithm* surface = Surface();
    if (!surface)
        return nullptr;
    Update();
    return surface->GetOutput();
}

// Runs only what lies before this pipeline and leaves the contour alone, so that the volume can be
// made apart from the surface, which Build makes.
void IsoSurface::UpdateInput() {
    if (vtkAlgorithmOutput* port = GetInputConnection())
        port->GetProducer()->Update(port->GetIndex());
}

bool IsoSurface::IsStale() {
    vtkPolyDataAlgorithm* surface = Surface();
    auto* executive = surface ? vtkDemandDrivenPipeline::SafeDownCast(surface->GetExecutive()) : nullptr;
    if (!executive || !GetInputConnection())
        return false;
    // Gathers the modification times of the stages upstream without running any of them. The
    // surface is stale when one is newer than the last output; an output never made has an update
    // time of 0 and so counts as stale too.
    executive->UpdatePipelineMTime();
    vtkDataObject* made = surface->GetOutputDataObject(0);
    return !made || executive->GetPipelineMTime() > made->GetUpdateTime();
}

void IsoSurface::Build() {
    // Stops short of the mapper, so nothing is drawn here.
    if (vtkPolyDataAlgorithm* surface = Surface())
        surface->Update();
}

// Members are initialised in the order they are declared, not as listed here, so slice_ must be
// declared before colours_ for the clip to come first in the chain.
CutPlane::CutPlane(bool yDirection, const LookupTable* table)
    : slice_(AppendStage(vtkSmartPointer<vtkImageClip>::New())),
      colours_(AppendStage(vtkSmartPointer<vtkImageMapToColors>::New())), yDirection_(yDirection) {
    // The colours are made of the shown slice alone, where the whole volume
    // in colours would take four bytes a voxel; the clip copies the slice, so
    // that the volume is not held here when its maker runs again.
    slice_->ClipDataOn();
    if (table)
        SetLookupTable(*table);
    GetActor()->InterpolateOn();
}

void CutPlane::SetLookupTable(const LookupTable& table) { colours_->SetLookupTable(table.table); }

void CutPlane::SetSliceIndex(int index) {
    if (slice_->GetNumberOfInputConnections(0) == 0)
        return;
    // The volume's extent is known before anything is coloured.
    int extent[6] = {0, -1, 0, -1, 0, -1};
    // Brings the whole extent up to date without making the volume's voxels.
    slice_->UpdateInformation();
    if (vtkInformation* input = slice_->GetInputInformation(0, 0);
        input && input->Has(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()))
        input->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), extent);
    // The Y direction's volumes have their B-scans along y, the others along z, so the slice is
    // taken across that axis.
    const int axis = yDirection_ ? 1 : 2;
    const int c = Clamp(index, extent[2 * axis], extent[2 * axis + 1]);
    // Narrows the extent to one slice: with z from 0 to 99, index 150 becomes 99..99. The clip
    // keeps the volume's own indices, so the same extent also tells the actor what to show.
    extent[2 * axis] = extent[2 * axis + 1] = c;
    slice_->SetOutputWholeExtent(extent);
    Update();
    GetActor()->SetDisplayExtent(extent);
}

// The permutation puts the sliced axis first, so the shown slice has a constant output x whatever
// the axis. For 'x' the index counts along the input's z, for 'y' along its y, and otherwise along
// its x.
CutPlane2D::CutPlane2D(char axis) : axis_(axis) {
    auto permute = vtkSmartPointer<vtkImagePermute>::New();
    if (axis == 'x')
        permute->SetFilteredAxes(2, 1, 0);
    else if (axis == 'y')
        permute->SetFilteredAxes(1, 0, 2);
    else
        permute->SetFilteredAxes(0, 1, 2);
    AppendStage(permute);
    GetActor()->InterpolateOn();
    GetActor()->SetOpacity(1.0);
}

void CutPlane2D::SetSliceIndex(int index) {
    auto* permute = vtkImageAlgorithm::SafeDownCast(FirstStage());
    if (!permute || permute->GetNumberOfInputConnections(0) == 0)
        return;
    auto* input = vtkImageData::SafeDownCast(permute->GetInputDataObject(0, 0));
    if (!input)
        return;
    // The extent read next belongs to the data itself, not to the pipeline's information, so the
    // producer has to run first.
    permute->GetInputAlgorithm()->Update();
    int w[6];
    input->GetExtent(w);
    int display[6];
    if (axis_ == 'x') {
        const int c = Clamp(index, w[4], w[5]);
        // The order has to match the permuted axes. An input of 0..511, 0..99, 0..49 with index 60
        // shows 49..49, 0..99, 0..511.
        const int e[6] = {c, c, w[2], w[3], w[0], w[1]};
        std::copy(e, e + 6, display);
    } else if (axis_ == 'y') {
        const int c = Clamp(index, w[2], w[3]);
        const int e[6] = {c, c, w[0], w[1], w[4], w[5]};
        std::copy(e, e + 6, display);
    } else {
        const int c = Clamp(index, w[0], w[1]);
        const int e[6] = {c, c, w[2], w[3], w[4], w[5]};
        std::copy(e, e + 6, display);
    }
    GetActor()->SetDisplayExtent(display);
}

Outline::Outline() {
    AppendStage(vtkSmartPointer<vtkOutlineFilter>::New());
    AppendStage(NewMapper());
    GetActor()->GetProperty()->SetColor(0.0, 0.0, 0.0);
}

Cone::Cone(const double& radius, const double& height) {
    auto source = vtkSmartPointer<vtkConeSource>::New();
    source->SetRadius(radius);
    source->SetHeight(height);
    source->SetResolution(16);
    AppendStage(source);
    AppendStage(NewMapper());
    GetActor()->GetProperty()->SetColor(1.0, 0.0, 0.0);
    GetActor()->GetProperty()->SetInterpolationToGouraud();
    Connect();
}

GenericPolyData::GenericPolyData() { AppendStage(NewMapper()); }

Line3D::Line3D()
    : points_(vtkSmartPointer<vtkPoints>::New()), polyData_(vtkSmartPointer<vtkPolyData>::New()) {
    points_->InsertNextPoint(0.0, 0.0, 0.0);
    points_->InsertNextPoint(0.0, 1.0, 0.0);
    // Fills polyData_ before the mapper gets it. Later rebuilds change the contents of this same
    // object, so the mapper never needs a new input.
    Rebuild();
    auto mapper = NewMapper();
    mapper->SetInputData(polyData_);
    AppendStage(mapper);
    GetActor()->GetProperty()->SetColor(1.0, 0.0, 1.0);
    Connect();
}

void Line3D::SetPoint1(double x, double y, double z) {
    points_->SetPoint(0, x, y, z);
    // SetPoint does not mark the points as changed, and without this their cached bounds would
    // stay those of the old line.
    points_->Modified();
    Rebuild();
}

void Line3D::SetPoint2(double x, double y, double z) {
    points_->SetPoint(1, x, y, z);
    points_->Modified();
    Rebuild();
}

// A dash of 0 or less draws a solid line, and the gap is then ignored.
void Line3D::SetDashes(double dash, double gap) {
    dash_ = dash;
    gap_ = gap;
    Rebuild();
}

// Dashes are geometry: the OpenGL2 back end ignores line stipple.
void Line3D::Rebuild() {
    if (dash_ > 0.0) {
        LineGeometry geometry;
        LineGeometry::Point a, b;
        points_->GetPoint(0, a.data());
        points_->GetPoint(1, b.data());
        geometry.Dashes(a, b, dash_, gap_);
        const vtkSmartPointer<vtkPolyData> dashes = geometry.PolyData();
        // The dashes bring points of their own; points_ keeps the two ends, from which GetPoint,
        // GetLength and the next rebuild work.
        polyData_->SetPoints(dashes->GetPoints());
        polyData_->SetLines(dashes->GetLines());
    } else {
        auto line = vtkSmartPointer<vtkCellArray>::New();
        const vtkIdType ends[2] = {0, 1};
        line->InsertNextCell(2, ends);
        polyData_->SetPoints(points_);
        polyData_->SetLines(line);
    }
    polyData_->Modified();
}

// Moves both ends to the same value; axis must be 0, 1 or 2. A line that runs only along that axis
// shrinks to a point: SetY(5) on the initial line leaves both ends at (0, 5, 0).
void Line3D::SetCoordinate(int axis, double value) {
    for (vtkIdType i = 0; i < 2; ++i) {
        double p[3];
        points_->GetPoint(i, p);
        p[axis] = value;
        points_->SetPoint(i, p);
        points_->Modified();
    }
    Rebuild();
}

void Line3D::SetY(double y) { SetCoordinate(1, y); }

void Line3D::SetZ(double z) { SetCoordinate(2, z); }

void Line3D::GetPoint(int index, double point[3]) const { points_->GetPoint(index, point); }

// Measured between the two ends, gaps of a dashed line included: (0, 0, 0) to (3, 4, 0) gives 5.
double Line3D::GetLength() const {
    double p0[3], p1[3];
    points_->GetPoint(0, p0);
    points_->GetPoint(1, p1);
    return std::sqrt(vtkMath::Distance2BetweenPoints(p0, p1));
}
