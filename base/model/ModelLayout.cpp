#include "base/model/ModelBase.h"

#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/SceneObjects.h"

#include <vtkActor.h>
#include <vtkCoordinate.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <array>

namespace {
// The quick-scan length ruler stands this far below the visible depth.
constexpr double LengthRulerGap = 10.0;
// The quick-scan depth ruler keeps this far inside the X section image, and
// the slab markers this far beside the ruler.
constexpr double DepthRulerInset = 50.0;
constexpr double SlabMarkerGap = 10.0;
// The quick-scan direction mark keeps at least this far from the start.
constexpr double DirectionMarkMargin = 10.0;
// The height of an 8 x 8 image scan's 2D layout at the device's 512 samples
// (mm), against which a quick scan's markers are sized.
constexpr double ImageScanFrameHeight = 1806.0;
// Rulers stand in the lines' layer, before the images.
void Place2D(vtkProp3D* prop, double horizontal, double vertical) {
    prop->SetPosition(SceneDecorations::LineLayer, horizontal, vertical);
}

// Horizontal world position of a point of the renderer's viewport given in
// normalized display coordinates.
double WorldHorizontal(vtkRenderer* renderer, double x, double y) {
    vtkNew<vtkCoordinate> coordinate;
    coordinate->SetCoordinateSystemToNormalizedDisplay();
    coordinate->SetValue(x, y, 0.0);
    return coordinate->GetComputedWorldValue(renderer)[1];
}
} // namespace

void ModelBase::Update2DLayout() {
    Layout2D::Inputs in;
    GetScanSize(in.scanSize);
    Vec3 spacing;
    scanObjectsX_->GetSpacing(spacing);
    in.sampleDistance = spacing[1];
    in.scanOffsetX = scanOffsetX_;
    in.totalDepthOffset = GetTotalDepthOffset();
    in.stageShiftX = scanObjectsX_->GetStageDepthShift();
    in.stageShiftY = scanObjectsY_->GetStageDepthShift();
    in.quickScan = quickScan_;
    const Layout2D l = Layout2D::Compute(in);
    layout2D_ = l;

    decorations_->Place(l, cursorX_, cursorY_, overlayDepthShift_, quickScan_);

    const double right = l.sectionLineX[1][0];
    Place2D(scales_->quickScanDepth.GetAssembly(), right, l.h);
    Place2D(scales_->imageScanDepthHorizontal.GetAssembly(), right, l.h);
    Place2D(scales_->imageScanDepthVertical.GetAssembly(), l.k, in.scanSize[2] - scanOffsetX_);
    Place2D(scales_->quickScanLength.GetAssembly(), 0.0, maxVisibleDepth_ + l.h + LengthRulerGap);

    scanObjectsX_->sectionImage->GetActor()->SetPosition(0.0, 0.0, l.h);
    scanObjectsY_->sectionImage->GetActor()->SetPosition(0.0, l.k, 0.0);
    // Opening a scan applies its calibration before the images have their
    // places: the markers follow the images.
    if (HasDepthCalibration())
        PlaceCalibrationMarkers();
    SizeMarkersToFrame();
}

void ModelBase::SizeMarkersToFrame() {
    // The 2D view is framed to its layout's height, which for a quick scan
    // is the rulers' (no image needs to be processed for it). Its markers
    // take the share of that height that an image scan's take of its own.
    double size = 1.0;
    if (quickScan_) {
        double frame[6];
        Compute2DBounds(frame, false);
        if (frame[5] > frame[4])
            size = (frame[5] - frame[4]) / ImageScanFrameHeight;
    }
    if (size == markers_->GetSize())
        return;
    markers_->SetSize(size);
    if (scan_) {
        RebuildDrillholeMarkers(scan_->userSettings);
        RebuildAnnotationMarkers(scan_->userSettings, false);
    }
}

void ModelBase::UpdateSumUpLines(const double& thickness) {
    const double top = -GetTotalDepthOffset();
    const double z1 = std::min(std::max(cursorZ_, top), maxVisibleDepth_);
    const double z2 = std::min(std::max(cursorZ_ + thickness, top), maxVisibleDepth_);
    const double hx = scanObjectsX_->sectionImage->GetActor()->GetPosition()[2];
    const double hy = scanObjectsY_->sectionImage->GetActor()->GetPosition()[1];
    decorations_->PlaceSlab(hx, hy, z1, z2);
}

void ModelBase::UpdateScales() {
    const bool imperial = UnitsSelector::GetInstance().GetUnitSystem() == UnitsSelector::Imperial;
    double length = -scanOffsetX_;
    const bool towardsStart =
        scan_ && (scan_->startPoint == HDF::RightLeft || scan_->startPoint == HDF::BottomUp);
    if (!towardsStart && scanObjectsX_->HasData()) {
        scanObjectsX_->outline->Update();
        const double* bounds = scanObjectsX_->outline->GetActor()->GetBounds();
        if (bounds != nullptr && bounds[3] >= bounds[2])
            length += bounds[3] - bounds[2];
    }
    int extent[6] = {0, -1, 0, -1, 0, -1};
    scanObjectsX_->GetExtent(extent);
    const int ticks = ScaleSet::TopViewTicks(std::max(0, extent[5] - extent[4] + 1));
    const double depth = maxVisibleDepth_;

    ScaleSet& scales = *scales_;
    scales.RemoveFrom(renderer2D_, renderer3D_);
    scales.Rebuild({imperial, depth, length, ticks});
    scales.AddTo(renderer2D_, renderer3D_);

    const double top = -GetTotalDepthOffset();
    scales.topView.GetAssembly()->SetPosition(top, 0.0, 0.0);
    scales.depth.GetAssembly()->SetPosition(0.0, 0.0, 0.0);
    for (const Scale* scale : std::initializer_list<const Scale*>{
             &scales.quickScanDepth, &scales.quickScanLength, &scales.imageScanDepthHorizontal})
        scale->GetAssembly()->SetOrientation(0.0, 270.0, 0.0);
    scales.imageScanDepthVertical.GetAssembly()->SetOrientation(0.0, 0.0, 90.0);
    decorations_->PlaceAreas(top);
}

void ModelBase::Update2DScalePositions() {
    // The view's edges are known only once it has a window.
    if (renderer2D_->GetRenderWindow() == nullptr)
        return;
    const double rightEdge = scanObjectsX_->sectionImage->GetActor()->GetBounds()[3] - DepthRulerInset;
    const double horizontal = std::min(rightEdge, WorldHorizontal(renderer2D_, 0.9, 0.0));
    vtkAssembly* ruler = scales_->quickScanDepth.GetAssembly();
    double position[3];
    ruler->GetPosition(position);
    ruler->SetPosition(position[0], horizontal, position[2]);
    decorations_->MoveSlabMarkers(horizontal - SlabMarkerGap);
    if (!scan_ || !quickScan_)
        return;
    double mark = 0.0;
    switch (scan_->startPoint) {
    case HDF::LeftRight:
    case HDF::TopDown:
        mark = std::max(WorldHorizontal(renderer2D_, 0.02, 0.0), DirectionMarkMargin);
        break;
    case HDF::RightLeft:
    case HDF::BottomUp:
        mark = std::min(WorldHorizontal(renderer2D_, 0.98, 0.0), -DirectionMarkMargin);
        break;
    default:
        break;
    }
    decorations_->MoveDirectionMark(mark);
}
