/*
 * Turns the summed outputs of two scan directions into one coloured horizontal slice at a chosen
 * depth, with an EM picture blended over it. SingleScan cuts a direction's slice and, when both
 * directions are drawn, resamples and pads it so that the two grids match. TopView::Build then
 * merges the slices by their maximum, maps them to colours and records the filters in use in
 * chain_. Refresh pulls that chain through the blend and moves the overlay into the slice's plane.
 * ShowOverlay stores new pixels and also ends in Refresh, which does nothing while chain_ is
 * empty.
 */
#include "base/vis/TopView.h"

#include "base/em/EMOverlay.h"
#include "base/vis/LookupTable.h"
#include "base/vis/PreProcessScan.h"

#include <vtkExtractVOI.h>
#include <vtkImageActor.h>
#include <vtkImageAppend.h>
#include <vtkImageBlend.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMapper3D.h>
#include <vtkImageMathematics.h>
#include <vtkImageResample.h>
#include <vtkInformation.h>
#include <vtkLookupTable.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkTrivialProducer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// How far a quick-scan strip sits from its placement offset, in samples, by
// the corner the scan started from.
int QuickScanLead(int startPosition) {
    switch (startPosition) {
    case 0:
    case 3:
        return 4;
    case 1:
    case 2:
        return 10;
    default:
        return 7;
    }
}

// Makes the image zeros of the extent and spacing, as CreateBlankImage's.
void FillBlank(vtkImageData* image, const int extent[6], const double spacing[3]) {
    image->SetExtent(const_cast<int*>(extent));
    image->SetSpacing(spacing[0], spacing[1], spacing[2]);
    // AllocateScalars leaves the samples uninitialised, so they are cleared below; an empty extent
    // has no points and skips that.
    image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
    if (const vtkIdType count = image->GetNumberOfPoints(); count > 0)
        std::memset(image->GetScalarPointer(), 0, static_cast<std::size_t>(count) * sizeof(unsigned short));
}

} // namespace

vtkImageData* CreateBlankImage(const int extent[6], const double spacing[3]) {
    vtkImageData* image = vtkImageData::New();
    FillBlank(image, extent, spacing);
    return image;
}

TopView::SingleScan::SingleScan()
    : extract_(vtkSmartPointer<vtkExtractVOI>::New()), resample_(vtkSmartPointer<vtkImageResample>::New()),
      append_(vtkSmartPointer<vtkImageAppend>::New()) {
    // This link is permanent. Build only swaps the extraction's input, and the resampling runs
    // only when it is among the stages.
    resample_->SetInputConnection(extract_->GetOutputPort());
}

void TopView::SingleScan::UseStages(bool padded) {
    const std::size_t count = padded ? 3 : 1;
    // The count alone tells the two stage lists apart, 1 for the plain slice and 3 for the padded
    // one, so an equal count means the list is already right.
    if (Stages().size() == count)
        return;
    Stages().clear();
    AppendStage(extract_);
    if (padded) {
        AppendStage(resample_);
        AppendStage(append_);
    }
}

bool TopView::SingleScan::ShapeBlock(vtkSmartPointer<vtkImageData>& block, const int extent[6],
                                     const double spacing[3], int axis) {
    // A block that would reach back before its start holds no samples;
    // VTK must not get a negative length.
    if (extent[2 * axis + 1] < extent[2 * axis]) {
        const bool had = block != nullptr;
        block = nullptr;
        return had;
    }
    const bool added = block == nullptr;
    if (added)
        block = vtkSmartPointer<vtkImageData>::New();
    // A block that already fits is left alone, so its modification time stays and the append
    // filter has no cause to run again.
    if (added || !std::equal(extent, extent + 6, block->GetExtent()) ||
        !std::equal(spacing, spacing + 3, block->GetSpacing()))
        FillBlank(block, extent, spacing);
    // A mere change of shape returns false: the append filter still holds the same image object
    // and needs no new connection.
    return added;
}

void TopView::SingleScan::Build(PreProcessScan& scan, PreProcessScan* other, int depthIndex,
                                bool yDirection) {
    // The filters and their connections stay from build to build: only
    // those whose settings or input changed run again, and VTK, which looks
    // through the whole pipeline for garbage whenever a filter loses one of
    // several references, has nothing to look for.
    UseStages(other != nullptr);
    extract_->SetInputConnection(scan.GetSummedOutputPort());
    int e[6];
    scan.GetExtent(e);
    // A depth beyond the volume shows its nearest layer: with depths 0 to 511, index 600 gives
    // 511.
    const int d = std::min(std::max(depthIndex, e[0]), e[1]);
    extract_->SetVOI(d, d, e[2], e[3], e[4], e[5]);

    if (other) {
        // Each slice is padded along the axis across its own B-scans.
        const int a = yDirection ? 1 : 2;
        const int b = yDirection ? 2 : 1;
        double origin[3], otherOrigin[3];
        scan.GetOrigin(origin);
        other->GetOrigin(otherOrigin);
        const double delta = std::fabs(otherOrigin[a] - origin[a]);
        double spacing[3], otherSpacing[3], s[3];
        scan.GetSpacing(spacing);
        other->GetSpacing(otherSpacing);
        // The minimum is taken per axis, so both directions' builds arrive at the same spacing
        // whichever of them is called the other.
        for (int i = 0; i < 3; ++i)
            s[i] = std::min(spacing[i], otherSpacing[i]);

        for (int i = 0; i < 3; ++i)
            resample_->SetAxisOutputSpacing(i, s[i]);
        // The resampled slice's extent, which the blocks complete, is known
        // before it runs.
        resample_->UpdateInformation();
        int r[6];
        resample_->GetOutputInformation(0)->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), r);

        // The offset between the origins, in samples and truncated toward zero, is the last index
        // of the leading block. An offset of 10 at spacing 2 gives 9.5 / 2 = 4.75, so n is 4. With
        // no offset and a spacing of 0.25 it is -2, and for a slice starting at 0 ShapeBlock then
        // holds no block.
        const int n = static_cast<int>((delta - 0.5) / s[a]);
        int before[6], after[6];
        std::copy(r, r + 6, before);
        std::copy(r, r + 6, after);
        before[2 * a + 1] = n;
        // The trailing block fills axis a up to the slice's own length along axis b. For a slice
        // of 0 to 59 along a and 0 to 99 along b with n = 4, it ends at 40 - 4 - 2 = 34: 5 samples
        // before, 60 of the slice and 35 after make 100. The lower bound of 1 ends the block at
        // -1, which is empty when the slice starts at 0.
        after[2 * a + 1] = std::max((r[2 * b + 1] - r[2 * a + 1]) - n, 1) - 2;

        append_->SetAppendAxis(a);
        const bool beforeCameOrWent = ShapeBlock(before_, before, s, a);
        const bool afterCameOrWent = ShapeBlock(after_, after, s, a);
        if (beforeCameOrWent || afterCameOrWent || append_->GetNumberOfInputConnections(0) == 0) {
            // vtkImageAppend lays its inputs end to end in the order of connection, so a block
            // that came or went means connecting all of them again in order.
            append_->RemoveAllInputs();
            if (before_)
                append_->AddInputData(before_);
            append_->AddInputConnection(resample_->GetOutputPort());
            if (after_)
                append_->AddInputData(after_);
        }
    }
    Update();
}

TopView* TopView::New(int depthIndex) {
    auto* view = new TopView(depthIndex);
    // VTK expects this call from a New that constructs the object itself instead of going through
    // the standard macro.
    view->InitializeObjectBase();
    return view;
}

TopView::TopView(int depthIndex)
    : overlay_(vtkSmartPointer<vtkImageData>::New()), blend_(vtkSmartPointer<vtkImageBlend>::New()),
      overlayProducer_(vtkSmartPointer<vtkTrivialProducer>::New()),
      actor_(vtkSmartPointer<vtkImageActor>::New()), depthIndex_(depthIndex),
      maximum_(vtkSmartPointer<vtkImageMathematics>::New()),
      change_(vtkSmartPointer<vtkImageChangeInformation>::New()),
      colours_(vtkSmartPointer<vtkImageMapToColors>::New()) {
    // The padding is zero, so wherever only one direction has samples the maximum keeps its value;
    // where both have them the stronger one shows.
    maximum_->SetOperationToMax();
    // An empty picture of the overlay's type until the first one arrives.
    overlay_->SetExtent(0, -1, 0, -1, 0, -1);
    overlay_->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    // The producer hands out this same image for the view's whole life, so later pictures are
    // written into overlay_ and never replace the object.
    overlayProducer_->SetOutput(overlay_);
    blend_->SetOpacity(0, 1.0);
    blend_->SetOpacity(1, 0.0);
    actor_->GetMapper()->SetInputConnection(blend_->GetOutputPort());
    AddPart(actor_);
    VisibilityOn();
}

TopView::~TopView() = default;

void TopView::Build(PreProcessScan& x, PreProcessScan& y, const LookupTable* table) {
    // With both flags clear both directions are drawn, since each test passes on the other's clear
    // flag.
    const bool drawX = x.HasInput() && (includeX_ || !includeY_ || !y.HasInput());
    const bool drawY = y.HasInput() && (includeY_ || !includeX_ || !x.HasInput());
    if (drawX)
        xScan_.Build(x, drawY ? &y : nullptr, depthIndex_, false);
    if (drawY)
        yScan_.Build(y, drawX ? &x : nullptr, depthIndex_, true);

    const bool both = drawX && drawY;
    // vtkImageMathematics pairs samples by index and not by position, which is why the slices were
    // padded to a common grid. The merged image is then placed at the lower origin on each axis.
    if (both) {
        double xOrigin[3], yOrigin[3], origin[3];
        x.GetOrigin(xOrigin);
        y.GetOrigin(yOrigin);
        for (int i = 0; i < 3; ++i)
            origin[i] = std::min(xOrigin[i], yOrigin[i]);
        maximum_->SetInputConnection(0, xScan_.GetOutputPort());
        maximum_->SetInputConnection(1, yScan_.GetOutputPort());
        change_->SetInputConnection(maximum_->GetOutputPort());
        change_->SetOutputOrigin(origin);
        colours_->SetInputConnection(change_->GetOutputPort());
    } else if (drawX) {
        colours_->SetInputConnection(xScan_.GetOutputPort());
    } else if (drawY) {
        colours_->SetInputConnection(yScan_.GetOutputPort());
    } else {
        // Nothing to draw: an empty image keeps VTK from complaining about
        // a missing input.
        const int none[6] = {0, -1, 0, -1, 0, -1};
        const double unit[3] = {1.0, 1.0, 1.0};
        vtkSmartPointer<vtkImageData> empty;
        // TakeReference adopts the reference that CreateBlankImage hands over; a plain assignment
        // would add a second one and leak the image.
        empty.TakeReference(CreateBlankImage(none, unit));
        colours_->SetInputDataObject(empty);
    }
    colours_->SetLookupTable(table ? table->table : nullptr);
    const std::size_t length = both ? 3 : 1;
    // The length is 3 for two directions, 1 otherwise and 0 after Forget, so comparing it is
    // enough to know whether the list must be refilled.
    if (chain_.size() != length) {
        chain_.clear();
        if (both) {
            chain_.push_back(maximum_);
            chain_.push_back(change_);
        }
        chain_.push_back(colours_);
    }
    // The picture is brought up to date first, so that observers of BuiltEvent find the finished
    // output.
    Refresh();
    InvokeEvent(BuiltEvent);
}

void TopView::Forget() { chain_.clear(); }

void TopView::Refresh() {
    if (chain_.empty())
        return;
    vtkAlgorithm* last = chain_.back();
    // Connected once per last filter: each dropped connection sends VTK
    // through the whole pipeline in search of garbage.
    if (blend_->GetNumberOfInputConnections(0) != 2 ||
        blend_->GetInputConnection(0, 0) != last->GetOutputPort(0)) {
        blend_->SetInputConnection(0, last->GetOutputPort(0));
        blend_->AddInputConnection(0, overlayProducer_->GetOutputPort());
    }
    blend_->Update();
    for (const auto& filter : chain_)
        filter->Update();

    // The overlay keeps its width along the depth axis and starts where the
    // slice starts, so it lies in the slice's plane.
    int t[6], o[6];
    vtkImageData::SafeDownCast(last->GetOutputDataObject(0))->GetExtent(t);
    overlay_->GetExtent(o);
    // The end is computed before the start it depends on is overwritten. An overlay at 0 to 0
    // under a slice at depth 37 moves to 37 to 37.
    o[1] = o[1] - o[0] + t[0];
    o[0] = t[0];
    overlay_->SetExtent(o);
    // Tells the producer that its image changed, so that the update below blends with the overlay
    // in its new plane.
    overlay_->Modified();

    actor_->GetMapper()->SetInputConnection(blend_->GetOutputPort());
    blend_->Update();
    // The display extent stays as last set, so it has to follow every change of depth or slice
    // size.
    actor_->SetDisplayExtent(blend_->GetOutput()->GetExtent());
    actor_->Update();
}

void TopView::SetOpacity(float opacity) { actor_->SetOpacity(opacity); }

void TopView::SetVisibility(vtkTypeBool visible) { actor_->SetVisibility(visible); }

vtkTypeBool TopView::GetVisibility() { return actor_->GetVisibility(); }

vtkImageActor* TopView::GetImageActor() const { return actor_; }

vtkAlgorithmOutput* TopView::GetOutputPort() { return blend_->GetOutputPort(0); }

vtkImageData* TopView::GetOutput() { return blend_->GetOutput(); }

void TopView::SetLookupTable(const LookupTable& table) {
    // Finds the colour filter from the end of the chain; an empty chain is left untouched. Nothing
    // is updated here, the new colours are pulled when the actor next draws.
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it)
        if (auto* colours = vtkImageMapToColors::SafeDownCast(*it)) {
            colours->SetLookupTable(table.table);
            return;
        }
}

void TopView::SetEMOverlay(const std::shared_ptr<Sensing::EMScan7Trk>& scan, const User::Settings& settings) {
    Sensing::EMOverlayImage picture;
    Sensing::EMOverlayPlacement placement;
    if (scan)
        Sensing::RenderEMOverlay(scan, settings, picture, placement);
    const auto& visu = settings.em.visu;
    // An overlay switched off in the settings still gets its new pixels stored, only with opacity
    // 0.
    ShowOverlay(picture, placement, scan.get(), visu.visible ? visu.opacity : 0.0);
}

void TopView::ShowOverlay(const Sensing::EMOverlayImage& picture,
                          const Sensing::EMOverlayPlacement& placement, const Sensing::EMScan7Trk* scan,
                          double opacity) {
    // Negative sizes count as 0, since converting them directly would wrap to huge values.
    const std::size_t expected = static_cast<std::size_t>(std::max(picture.width, 0)) *
                                 static_cast<std::size_t>(std::max(picture.height, 0));
    // A picture of 0 x 0 matches its expected count of 0, hence the separate test for emptiness.
    const bool valid = !picture.pixels.empty() && picture.pixels.size() == expected;
    if (valid) {
        overlay_->SetExtent(0, picture.width - 1, 0, picture.height - 1, 0, 0);
        overlay_->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
        // The copy relies on Pixel being four bytes, one for each of the overlay's components.
        if (void* storage = overlay_->GetScalarPointer())
            std::memcpy(storage, picture.pixels.data(), expected * sizeof(Sensing::EMOverlayImage::Pixel));
        overlay_->Modified();

        int e[6];
        overlay_->GetExtent(e);
        if (scan && scan->GetKind() == Sensing::EMScan7Trk::KindQuick) {
            // With start position 0 and an origin of 20 the shift is 20 - 4 = 16, so columns 0 to
            // 99 become -16 to 83.
            const int shift = placement.origin[0] - QuickScanLead(scan->GetStartPosition());
            e[0] -= shift;
            e[1] -= shift;
        }
        // Columns along the traces, rows along the B-scans, one depth sample;
        // the pixel memory stays as it is.
        int rotated[6] = {e[4], e[5], e[0], e[1], e[2], e[3]};
        // A leading axis of one sample does not alter the order of the pixels in memory, so a 100
        // x 50 picture is merely relabelled to 0..0, 0..99, 0..49.
        overlay_->SetExtent(rotated);
    }
    blend_->SetOpacity(1, valid ? opacity : 0.0);
    // Before the first Build this returns at once; the stored pixels and opacity then show with
    // that Build's own refresh.
    Refresh();
}
