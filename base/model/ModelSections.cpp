/*
 * Keeps the section positions, the cursor and the visible depth consistent, converting between
 * millimetres and sample indices. Sections can be moved by index or by millimetres, and can drag
 * the cursor to their centre; the paired cursor setters work the other way and take the sections
 * along. In both cases the indices live in the scan objects and the top view, while the cursor is
 * held in millimetres. Changes end in refreshed cursor graphics, and section moves also request a
 * render and notify SectionPositions. Rebuilding the top view is deferred while a batch is
 * running.
 */
#include "base/model/ModelBase.h"

#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/Markers.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"

#include <vtkActor.h>
#include <vtkImageActor.h>
#include <vtkPoints.h>
#include <vtkProp3D.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

namespace {
constexpr double MinVisibleDepth = 100.0;  // mm
constexpr double MaxVisibleDepth = 1000.0; // mm
// A cursor move below this is pointer jitter, not worth a notification.
constexpr double CursorStep = 0.1; // mm
// Start value for a bounds union: minima begin at +1e299 and maxima at -1e299, so the first prop
// united replaces both. Bounds that nothing was united into stay inverted, with the minimum above
// the maximum.
constexpr double BoundsStart = 1e299;

// Lower bound first, then upper bound, so that an empty range gives its upper
// end; NaN passes unchanged.
double LowerThenUpper(double value, double lower, double upper) {
    if (value < lower)
        value = lower;
    if (value > upper)
        value = upper;
    return value;
}

// The integer part of a quotient, kept inside int before it is converted.
int IndexOf(double quotient) {
    // The negated test also catches NaN, so zero, negative and NaN quotients all give index 0.
    if (!(quotient > 0.0))
        return 0;
    return static_cast<int>(std::min(std::floor(quotient), static_cast<double>(INT_MAX)));
}

// Index of the sample that covers mm, with the axis's extent and spacing.
int SampleIndex(double mm, double extent, double spacing) {
    // With an extent of 100 mm and a spacing of 5 mm, 12 mm gives 2.4 and so index 2. At 100 mm
    // the result is 20, which can lie one past the last sample, so callers limit the index
    // themselves.
    return IndexOf(LowerThenUpper(mm, 0.0, extent) / spacing);
}

// The outer max wins: a last index of -1, as for an empty extent, gives 0 and not -1.
int ClampIndex(int index, int last) { return std::max(0, std::min(index, last)); }

// Widens bounds by the prop's bounds when it is there, shown and not empty.
void Unite(double bounds[6], vtkProp3D* prop) {
    if (prop == nullptr || prop->GetVisibility() == 0)
        return;
    const double* b = prop->GetBounds();
    // Written as a negated comparison so that NaN bounds are rejected together with inverted,
    // empty ones.
    if (b == nullptr || !(b[1] >= b[0]))
        return;
    for (int i = 0; i < 3; ++i) {
        bounds[2 * i] = std::min(bounds[2 * i], b[2 * i]);
        bounds[2 * i + 1] = std::max(bounds[2 * i + 1], b[2 * i + 1]);
    }
}

} // namespace

// The sections along X are stacked on the volume's third axis, hence extent[5]; for Y it is the
// second axis and extent[3]. The preset extent gives -1 if GetExtent writes nothing.
int ModelBase::GetMaxCrossSectionPosX() const {
    int extent[6] = {0, -1, 0, -1, 0, -1};
    scanObjectsX_->GetExtent(extent);
    return extent[5];
}

int ModelBase::GetMaxCrossSectionPosY() const {
    int extent[6] = {0, -1, 0, -1, 0, -1};
    scanObjectsY_->GetExtent(extent);
    return extent[3];
}

// Depth is the first axis of both volumes. One depth index serves both, so the volume with fewer
// samples sets the limit.
int ModelBase::GetMaxCrossSectionPosZ() const {
    int x[6] = {0, -1, 0, -1, 0, -1};
    scanObjectsX_->GetExtent(x);
    if (!scanObjectsY_->HasData())
        return x[1];
    int y[6] = {0, -1, 0, -1, 0, -1};
    scanObjectsY_->GetExtent(y);
    return std::min(x[1], y[1]);
}

int ModelBase::GetCrossSectionPosX() const { return scanObjectsX_->GetCrossSectionPos(); }
int ModelBase::GetCrossSectionPosY() const { return scanObjectsY_->GetCrossSectionPos(); }
int ModelBase::GetCrossSectionPosZ() const { return topView_->GetDepthIndex(); }

int ModelBase::CrossSectionPosXFromMm(double y) const {
    Vec3 size, spacing;
    GetScanSizeX(size);
    scanObjectsX_->GetSpacing(spacing);
    return SampleIndex(y, size[2], spacing[2]);
}

int ModelBase::CrossSectionPosYFromMm(double x) const {
    Vec3 size, spacing;
    GetScanSizeY(size);
    scanObjectsY_->GetSpacing(spacing);
    return SampleIndex(x, size[1], spacing[1]);
}

// Depth in millimetres counts from the offset surface, whereas samples count from the top of the
// volume, so the offset is added first. With an offset of 20 mm and a spacing of 5 mm, z = 12
// gives 32 / 5 = 6.4, index 6.
int ModelBase::CrossSectionPosZFromMm(double z) const {
    Vec3 size, spacing;
    GetScanSizeX(size);
    scanObjectsX_->GetSpacing(spacing);
    return SampleIndex(z + GetTotalDepthOffset(), size[0], spacing[0]);
}

// Limits the index to the volume and does nothing without data. The cursor follows only on
// request; the millimetre movers pass false, so that a section can move while the cursor stays.
void ModelBase::SetCrossSectionPosX(int index, bool moveCursor) {
    if (!scanObjectsX_->HasData())
        return;
    index = ClampIndex(index, GetMaxCrossSectionPosX());
    scanObjectsX_->SetCrossSectionPos(index);
    if (moveCursor) {
        Vec3 spacing;
        scanObjectsX_->GetSpacing(spacing);
        // Adding a half puts the cursor at the centre of the section: index 3 with 10 mm spacing
        // gives 35 mm. At the centre, converting back yields the same index without depending on
        // rounding at a section border.
        SetCursorY((index + 0.5) * spacing[2]);
    }
    // Called even after a cursor move, because the setter returns early when the cursor hardly
    // changed.
    UpdateCursorGraphics();
    RequestRender();
    NotifyChange(SectionPositions);
}

void ModelBase::SetCrossSectionPosY(int index, bool moveCursor) {
    if (!scanObjectsY_->HasData())
        return;
    index = ClampIndex(index, GetMaxCrossSectionPosY());
    scanObjectsY_->SetCrossSectionPos(index);
    if (moveCursor) {
        Vec3 spacing;
        scanObjectsY_->GetSpacing(spacing);
        SetCursorX((index + 0.5) * spacing[1]);
    }
    UpdateCursorGraphics();
    RequestRender();
    NotifyChange(SectionPositions);
}

// Unlike the X and Y setters this has no check for data; the index is clamped to at least 0
// instead. The depth index is set before UpdateTopView because the build hands it on to the 2D
// view. Without updateTopView, the 2D view keeps its former slice until the next build.
void ModelBase::SetCrossSectionPosZ(int index, bool moveCursor, bool updateTopView) {
    index = ClampIndex(index, GetMaxCrossSectionPosZ());
    topView_->SetDepthIndex(index);
    if (updateTopView)
        UpdateTopView();
    if (moveCursor) {
        Vec3 spacing;
        scanObjectsX_->GetSpacing(spacing);
        // Inverse of CrossSectionPosZFromMm: index 6 at 5 mm spacing and 20 mm offset gives 6.5 *
        // 5 - 20 = 12.5 mm.
        SetCursorZ((index + 0.5) * spacing[0] - GetTotalDepthOffset());
    }
    UpdateCursorGraphics();
    RequestRender();
    NotifyChange(SectionPositions);
}

// NaN must be stopped here: the index conversion would turn it into 0 and jump to the first
// section.
void ModelBase::MoveCrossSectionX(double mm) {
    if (!std::isnan(mm))
        SetCrossSectionPosX(CrossSectionPosXFromMm(mm), false);
}

void ModelBase::MoveCrossSectionY(double mm) {
    if (!std::isnan(mm))
        SetCrossSectionPosY(CrossSectionPosYFromMm(mm), false);
}

void ModelBase::MoveCrossSectionZ(double mm) {
    if (!std::isnan(mm))
        SetCrossSectionPosZ(CrossSectionPosZFromMm(mm), false, true);
}

void ModelBase::GetScanSizeX(Vec3& size) const { scanObjectsX_->GetSize(size); }
void ModelBase::GetScanSizeY(Vec3& size) const { scanObjectsY_->GetSize(size); }

// Takes the larger size on each axis separately, so the result can combine axes of both scans.
void ModelBase::GetScanSize(Vec3& size) const {
    GetScanSizeX(size);
    if (!scanObjectsY_->HasData())
        return;
    Vec3 y;
    GetScanSizeY(y);
    for (int i = 0; i < 3; ++i)
        size[i] = std::max(size[i], y[i]);
}

double ModelBase::ClampCursorX(double x) const {
    double origin[3];
    scanObjectsX_->chain->GetOrigin(origin);
    Vec3 size;
    GetScanSizeX(size);
    return LowerThenUpper(x, origin[1], origin[1] + size[1]);
}

// A quick scan has its Y range taken from the X volume and limited to the centres of the outermost
// sections: a size of 100 mm with 10 mm spacing allows 5 to 95 mm. Otherwise the Y volume's origin
// and size set the range.
double ModelBase::ClampCursorY(double y) const {
    Vec3 size;
    if (quickScan_) {
        Vec3 spacing;
        scanObjectsX_->GetSpacing(spacing);
        GetScanSizeX(size);
        const double half = spacing[2] / 2;
        return LowerThenUpper(y, half, size[2] - half);
    }
    double origin[3];
    scanObjectsY_->chain->GetOrigin(origin);
    GetScanSizeY(size);
    return LowerThenUpper(y, origin[2], origin[2] + size[2]);
}

// Negative depths down to minus the offset are valid, since they lie above the zero surface but
// still inside the volume.
double ModelBase::ClampCursorZ(double z) const {
    return LowerThenUpper(z, -GetTotalDepthOffset(), maxVisibleDepth_);
}

// The comparison uses the clamped value, so dragging further beyond the edge reports nothing new.
// This moves neither section nor slice and requests no render; callers that need these do them
// themselves.
void ModelBase::SetCursorX(double x) {
    if (std::isnan(x))
        return;
    x = ClampCursorX(x);
    if (std::abs(x - cursorX_) < CursorStep)
        return;
    cursorX_ = x;
    ReportCursorPosition();
    UpdateCursorGraphics();
}

void ModelBase::SetCursorY(double y) {
    if (std::isnan(y))
        return;
    y = ClampCursorY(y);
    if (std::abs(y - cursorY_) < CursorStep)
        return;
    cursorY_ = y;
    ReportCursorPosition();
    UpdateCursorGraphics();
}

void ModelBase::SetCursorZ(double z) {
    if (std::isnan(z))
        return;
    z = ClampCursorZ(z);
    if (std::abs(z - cursorZ_) < CursorStep)
        return;
    cursorZ_ = z;
    ReportCursorPosition();
    UpdateCursorGraphics();
}

void ModelBase::ShowSectionXAt(double y) {
    scanObjectsX_->SetCrossSectionPos(std::min(CrossSectionPosXFromMm(y), GetMaxCrossSectionPosX()));
}

void ModelBase::ShowSectionYAt(double x) {
    scanObjectsY_->SetCrossSectionPos(std::min(CrossSectionPosYFromMm(x), GetMaxCrossSectionPosY()));
}

void ModelBase::ShowDepthSliceAt(double z) {
    topView_->SetDepthIndex(std::min(CrossSectionPosZFromMm(z), GetMaxCrossSectionPosZ()));
    UpdateTopView();
}

// Common end of the paired cursor setters. The sections were placed directly in the scan objects,
// so a move of two coordinates causes one render request and one notification.
void ModelBase::FinishCursorMove() {
    ReportCursorPosition();
    UpdateCursorGraphics();
    RequestRender();
    NotifyChange(SectionPositions);
}

// Both coordinates are checked before anything is written, so a NaN leaves cursor and sections
// untouched. No minimum step applies here, unlike in the single-axis setters. The sections get the
// unclamped values, because their conversion limits them to its own range.
void ModelBase::SetCursorXY(double x, double y) {
    if (std::isnan(x) || std::isnan(y))
        return;
    cursorX_ = ClampCursorX(x);
    cursorY_ = ClampCursorY(y);
    ShowSectionXAt(y);
    ShowSectionYAt(x);
    FinishCursorMove();
}

void ModelBase::SetCursorXZ(double x, double z) {
    if (std::isnan(x) || std::isnan(z))
        return;
    cursorX_ = ClampCursorX(x);
    cursorZ_ = ClampCursorZ(z);
    ShowSectionYAt(x);
    ShowDepthSliceAt(z);
    FinishCursorMove();
}

void ModelBase::SetCursorYZ(double y, double z) {
    if (std::isnan(y) || std::isnan(z))
        return;
    cursorY_ = ClampCursorY(y);
    cursorZ_ = ClampCursorZ(z);
    ShowSectionXAt(y);
    ShowDepthSliceAt(z);
    FinishCursorMove();
}

// Clamping an infinity yields the end of the cursor's range, so these bounds follow the same rules
// as the cursor.
void ModelBase::GetVisibleBounds(double bounds[6]) const {
    bounds[0] = ClampCursorX(-HUGE_VAL);
    bounds[1] = ClampCursorX(HUGE_VAL);
    bounds[2] = ClampCursorY(-HUGE_VAL);
    bounds[3] = ClampCursorY(HUGE_VAL);
    bounds[4] = -GetTotalDepthOffset();
    bounds[5] = maxVisibleDepth_;
}

void ModelBase::Compute2DBounds(double bounds[6], bool topViewOnly) const {
    for (int i = 0; i < 6; ++i)
        bounds[i] = i % 2 == 0 ? BoundsStart : -BoundsStart;
    // Asking a prop for its bounds runs its chain; a chain without a scan
    // (before the first open, or while one loads) has no input to run on.
    if (!scanObjectsX_->HasData())
        return;
    Unite(bounds, topView2D_->GetActor());
    Unite(bounds, scales_->topView.GetAssembly());
    if (topViewOnly)
        return;
    Unite(bounds, scanObjectsX_->sectionImage->GetActor());
    if (!quickScan_ && scanObjectsY_->HasData())
        Unite(bounds, scanObjectsY_->sectionImage->GetActor());
    if (quickScan_) {
        Unite(bounds, scales_->quickScanDepth.GetAssembly());
        Unite(bounds, scales_->quickScanLength.GetAssembly());
    }
}

// Limits the depth to 100 to 1000 mm, so 50 becomes 100. The distance markers are placed relative
// to the 2D section's position, so the layout has to be updated before the depth range.
void ModelBase::SetMaxVisibleDepth(double mm) {
    if (std::isnan(mm))
        return;
    maxVisibleDepth_ = LowerThenUpper(mm, MinVisibleDepth, MaxVisibleDepth);
    UpdateScales();
    Update2DLayout();
    UpdateDepthRange();
}

void ModelBase::UpdateDepthRange() {
    scanObjectsX_->UpdateDepthLimit();
    scanObjectsY_->UpdateDepthLimit();
    if (scan_)
        UpdateDistanceMarkers(scan_->userSettings);
}

// Converts the visible depth to a sample count for the chain. With 300 mm visible, 20 mm offset
// and 5 mm spacing this is 320 / 5 + 1 = 65 samples; a stage shift of 12 mm becomes 2 whole
// samples. The section position is applied again after the limit has changed.
void ModelBase::ScanObjects::UpdateDepthLimit() {
    Vec3 spacing;
    GetSpacing(spacing);
    const int shift = IndexOf(GetStageDepthShift() / spacing[0]);
    const int samples =
        IndexOf((model->GetMaxVisibleDepth() + model->GetTotalDepthOffset()) / spacing[0] + 1.0);
    chain->SetDepthLimit(samples, shift);
    ReapplyCrossSectionPos();
}

void ModelBase::UpdateTopView() {
    if (!scanObjectsX_->HasData())
        return;
    {
        // Building runs the chains' summed outputs: an open or a change asks
        // for the top view at several of its steps and shows only the last.
        auto lock = batching_.TryLock();
        // Inside a batch only the need is noted. If the lock is not obtained, the view is built at
        // once. The enclosing block releases the lock before BuildTopView, which tries to take it
        // again.
        if (lock.owns_lock() && batching_.renderDepth != 0) {
            batching_.topViewDue = true;
            return;
        }
    }
    BuildTopView();
}

void ModelBase::BuildTopView() {
    if (!scanObjectsX_->HasData())
        return;
    // The due mark is cleared, and the lock released, before the build, so a request noted during
    // the build is not lost.
    if (auto lock = batching_.TryLock(); lock.owns_lock())
        batching_.topViewDue = false;
    topView_->Build(*scanObjectsX_->chain, *scanObjectsY_->chain, crossSectionLut_.get());
    if (!topView2D_->IsConnected())
        ConnectTopView2D();
    topView2D_->SetSliceIndex(topView_->GetDepthIndex());
    // A quick scan's 2D frame holds the top view.
    SizeMarkersToFrame();
}

void ModelBase::UpdateDistanceMarkers(const ScanUserSettings& settings) {
    if (!HasScanData())
        return;
    markers_->PlaceDistances(settings,
                             maxVisibleDepth_ + scanObjectsX_->sectionImage->GetActor()->GetPosition()[2]);
}

// Brings slab, cursor lines and calibration markers in line with the current state. The markers
// show only while the calibration is valid, and the Y marker and the slab are also hidden for a
// quick scan.
void ModelBase::UpdateCursorGraphics() {
    UpdateSumUpLines(GetSumUpThickness());
    decorations_->MoveCursorLines(cursorX_, cursorY_);
    const int imageScan = quickScan_ ? 0 : 1;
    decorations_->ShowSlab(!quickScan_);
    const int valid = IsDepthCalibrationValid() ? 1 : 0;
    calibrationMarkerTop_->GetActor()->SetVisibility(valid);
    calibrationMarkerX_->GetActor()->SetVisibility(valid);
    calibrationMarkerY_->GetActor()->SetVisibility(valid * imageScan);
}

double ModelBase::GetCursorLineHalfLengthX() const {
    return decorations_->GetLine(SceneDecorations::Line::CursorX).GetLength() / 2;
}
double ModelBase::GetCursorLineHalfLengthY() const {
    return decorations_->GetLine(SceneDecorations::Line::CursorY).GetLength() / 2;
}
// Three percent longer than the line itself: a half length of 100 gives 103.
double ModelBase::GetPaddedCursorLineHalfLengthX() const { return 1.03 * GetCursorLineHalfLengthX(); }
double ModelBase::GetPaddedCursorLineHalfLengthY() const { return 1.03 * GetCursorLineHalfLengthY(); }
