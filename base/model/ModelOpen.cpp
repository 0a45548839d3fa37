#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/model/SettingDescriptors.h"
#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/scanvol/ScanVolume.h"
#include "base/vis/ChainInput.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"
#include "common/Log.h"
#include "common/Progress.h"
#include "src/Imaging/AlgoBase.h"

#include <json/writer.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {
// Delay-line temperature correction of the sample time, per kelvin from 20 °C.
constexpr double SampleTimePerKelvin = 0.000898;
constexpr double ReferenceTemperature = 20.0; // °C
constexpr double LowestTemperature = -20.0;
constexpr double HighestTemperature = 100.0;

// Quick scans start 35 mm from the device's edge, image scans 120 mm from the
// grid's corner; an image grid is 4 or 8 sweeps 150 mm apart.
constexpr double QuickScanOffset = 35.0;  // mm
constexpr double ImageScanOffset = 120.0; // mm
constexpr double GridSize4x4 = 600.0;     // mm
constexpr double GridSize8x8 = 1200.0;    // mm
constexpr double SweepSpacing = 150.0;    // mm
constexpr int TracksPerSweep = 5;
// The pad target leaves room for both offsets on a 4x4 grid (840 mm) and on
// an 8x8 grid (1440 mm).
constexpr double PaddedLength4x4 = 840.0;  // mm
constexpr double PaddedLength8x8 = 1440.0; // mm

// The start-point cone stands at x = 99 in the 3D view; the direction mark of
// quick scans sits among the 2D view's lines.
constexpr double ConeX = 99.0;
constexpr Vec3 DirectionMarkPosition{SceneDecorations::LineLayer, 0.0, 75.0};
constexpr Vec3 QuickScanConePosition{ConeX, 0.0, -55.0};

// The length a sample distance of the scan is checked with, as the sample
// distance setter will accept it.
double UsableSampleDistance(float mm) { return mm >= 0.01f ? mm : 5.0; }

// The value a setter of the model keeps: its default for one that is no
// number or below 0.01.
float Usable(float value, float fallback) {
    return std::isfinite(value) && value >= 0.01f ? value : fallback;
}

// Refuses a scan whose quantities, as the model will use them, the chains
// cannot process; checked before the open scan is given up. The permittivity
// is a setting the model keeps within range (and logs) when it applies it.
void CheckQuantities(const HDF::Scan& scan) {
    ChainInput::CheckQuantities({Usable(scan.sampleTime, 50.0f), Usable(scan.sampleDistance, 5.0f),
                                 Usable(scan.trackDistance, 30.0f),
                                 std::clamp(Usable(scan.permittivity, 6.3f), ChainInput::MinPermittivity,
                                            ChainInput::MaxPermittivity)});
}

bool IsGridKind(HDF::ScanKind kind) { return kind == HDF::ImageScan4x4 || kind == HDF::ImageScan8x8; }

double GridSize(HDF::ScanKind kind) { return kind == HDF::ImageScan4x4 ? GridSize4x4 : GridSize8x8; }

// The grid, its scales, the coverage marks and the EM overlay of an image
// scan stand 150 mm apart; a scan whose five tracks span another width is
// shown on them all the same, its sweeps where its tracks put them.
void WarnOfSweepSpacing(HDF::ScanKind kind, double trackDistance) {
    const double width = TracksPerSweep * trackDistance;
    if (!IsGridKind(kind) || std::abs(width - SweepSpacing) < 1e-3)
        return;
    ::Log::Stream(::Log::warning, "ModelBase")
        << "The scan's track distance of " << trackDistance << " mm puts its sweeps " << width
        << " mm apart, not the " << SweepSpacing << " mm of the grid it is shown on";
}

// The A-scans every B-scan is padded to and then cut to.
std::size_t PaddedAScans(HDF::ScanKind kind, double sampleDistance) {
    const double length = kind == HDF::ImageScan4x4 ? PaddedLength4x4 : PaddedLength8x8;
    return static_cast<std::size_t>(length / sampleDistance);
}

std::size_t CutAScans(HDF::ScanKind kind, double sampleDistance) {
    return static_cast<std::size_t>((2.0 * ImageScanOffset + GridSize(kind)) / sampleDistance);
}

// Refuses a scan whose padding would build a volume far beyond any device
// scan: a damaged sample distance must not take the machine's memory. Every
// B-scan is aligned, padded to the longest one and to the grid's length, so
// each holds that many A-scans of its own length.
void CheckPaddedSize(const HDF::Scan& scan) {
    if (!IsGridKind(scan.scanKind))
        return;
    std::uint64_t aScans = PaddedAScans(scan.scanKind, UsableSampleDistance(scan.sampleDistance));
    std::uint64_t aScanSamples = 0; // one A-scan of every B-scan
    std::uint64_t longestAScan = 0;
    for (const SweepList* list : {&scan.xSweeps, &scan.ySweeps})
        for (const auto& sweep : *list)
            for (const auto& [key, bscan] : sweep.channels) {
                if (bscan.aScans.empty())
                    continue;
                aScans = std::max<std::uint64_t>(aScans, bscan.GetAScanCount() + Sweep::AlignmentGrowth);
                aScanSamples += bscan.aScans.front().size();
                longestAScan = std::max<std::uint64_t>(longestAScan, bscan.aScans.front().size());
            }
    // Both factors stay far below 2^32 for any count a file can hold.
    if (aScanSamples == 0 || aScans <= ModelBase::MaxPaddedVolumeSamples / aScanSamples)
        return;
    std::ostringstream text;
    text << "The scan cannot be shown: its sample distance of " << scan.sampleDistance
         << " mm would pad its B-scans to " << aScans << " A-scans of up to " << longestAScan
         << " samples each, " << aScans * aScanSamples << " samples in all, more than the "
         << ModelBase::MaxPaddedVolumeSamples << " samples a scan may hold";
    throw InconsistentDataException(text.str());
}

// Reads the whole file (EM data included) into a new document; the reader
// tells its share under this step as it goes.
std::shared_ptr<HDF::Scan> ReadDocument(const std::string& path) {
    Progress::Report(wxTRANSLATE("Reading scan…"), 0.0);
    auto scan = std::make_shared<HDF::Scan>();
    scan->Open(path, true, false);
    scan->UpdateMeasuringSubType();
    CheckPaddedSize(*scan);
    CheckQuantities(*scan);
    return scan;
}

void LookFromFront(vtkRenderer* renderer) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetPosition(3000.0, 0.0, 0.0);
    camera->SetFocalPoint(5000.0, 0.0, 0.0);
}

// The corners of the quick-scan direction mark, (x, y, z) in the 2D view.
std::array<Vec3, 3> DirectionMarkCorners(HDF::StartPoint start) {
    switch (start) {
    case HDF::LeftRight:
        return {Vec3{0, 36, 0}, Vec3{0, 0, 20}, Vec3{0, 0, -20}};
    case HDF::RightLeft:
        return {Vec3{0, -36, 0}, Vec3{0, 0, 20}, Vec3{0, 0, -20}};
    case HDF::TopDown:
        return {Vec3{0, 20, 18}, Vec3{0, 0, -18}, Vec3{0, 40, -18}};
    case HDF::BottomUp:
        return {Vec3{0, -20, -18}, Vec3{0, 0, 18}, Vec3{0, -40, 18}};
    default:
        return {};
    }
}
} // namespace

void ModelBase::OpenScan(const std::string& path, bool readOnly) {
    // One drawing of the finished scene, after the views heard of it.
    auto renders = GuardRenderBatch();
    auto guard = GuardChanges();
    Log("\n---------------------------------------------\n");
    Log("Reading scan file '" + path + "'...");
    // Read first: a file that cannot be read leaves the open scan as it was.
    auto scan = ReadDocument(path);
    if (readOnly)
        scan->settingsWritable = false;
    DiscardCurrentScan();
    LookFromFront(renderer2D_);
    LookFromFront(renderer3D_);
    scan_ = scan;
    SetScan(scan, false);
    SetupScene();
}

void ModelBase::LoadScan(const std::string& path, bool keepSettings) {
    auto renders = GuardRenderBatch();
    auto guard = GuardChanges();
    Log("\n---------------------------------------------\n");
    Log("Reading scan file '" + path + "'...");
    auto scan = ReadDocument(path);
    scan_ = scan;
    SetScan(scan, keepSettings);
}

void ModelBase::VisualizeScan(std::shared_ptr<HDF::Scan> scan) {
    auto renders = GuardRenderBatch();
    scan_ = scan;
    SetScan(scan, false);
    SetupScene();
}

void ModelBase::DiscardCurrentScan() {
    scanObjectsX_->SetInput(nullptr, nullptr, nullptr);
    scanObjectsY_->SetInput(nullptr, nullptr, nullptr);
    SetupScene();
    RefreshViews();
    // Only now, once the views asked for what they show without a scan: the
    // last scan's data would otherwise stay beside the next one's volumes
    // until each stage ran again, and the top view must not run the chains
    // again from what is left of it.
    topView_->Forget();
    scanObjectsX_->ReleaseData();
    scanObjectsY_->ReleaseData();
}

// Three things a reader of this function needs to know:
// - The file is read twice when the program opens it: the main window reads
//   the header alone into a probe document of its own (kind, versions, whether
//   the settings may be written, the file's errors), then OpenScan reads the
//   whole file once, EM data included. Nothing here reads the file again.
// - The document handed in is changed in place: its B-scans are aligned,
//   padded and cut to the grid's length, its start point and measuring
//   subtype are worked out again, and every later notification writes the
//   model's settings into its user settings. A caller that keeps the document
//   keeps the changed one.
// - The scan's channel calibration reaches the processing chains through a
//   process-wide text of the processing library (AlgoBase), not through the
//   chains: it holds for every chain of the process until the next scan.
void ModelBase::SetScan(std::shared_ptr<HDF::Scan> scan, bool keepSettings) {
    emOverlayApplied_ = false;

    double temperature = scan->GetMeanDelayTemperature();
    if (!(temperature >= LowestTemperature && temperature <= HighestTemperature))
        temperature = ReferenceTemperature;
    processing_.SetCalibratedPermittivity(0.0f);
    SetSampleTime(static_cast<float>(scan->sampleTime *
                                     (1.0 + (temperature - ReferenceTemperature) * SampleTimePerKelvin)),
                  false);
    SetSampleDistance(scan->sampleDistance);
    SetTrackDistance(scan->trackDistance);

    userSettings_ = scan->userSettings;
    previewImages_ = scan->previewImages;
    if (!keepSettings)
        ApplyProcessingSettings(userSettings_.application);

    // The library refuses an empty text and keeps the one it has, so a scan
    // without a calibration hands an empty record: the previous scan's
    // factors must not scale this one's channels.
    const Json::Value calibration = scan->GetCalibration();
    TPX::AlgoBase::SetCalibrationString(calibration.isNull() ? std::string("{}")
                                                             : Json::FastWriter().write(calibration));

    Vec3 spacing;
    ComputeSpacing(spacing);
    scanObjectsX_->chain->SetSpacing(spacing.data());
    scanObjectsY_->chain->SetSpacing(spacing.data());

    decorations_->BuildAreas(*scan, uiLanguage_ == 112);

    scan->AlignChannels();
    scan->PadAScans(scan->GetMaxAScanCount());
    scan->UpdateMeasuringSubType();
    PadAndCutAScans(*scan);
    WarnOfSweepSpacing(scan->scanKind, processing_.GetTrackDistance());
    BuildVolumes(*scan, spacing);

    scan->UpdateStartPoint();
    if (quickScan_)
        PlaceQuickScan(*scan);
    else if (IsGridKind(scan->scanKind))
        PlaceImageScan(*scan);

    const double depth = -(processing_.GetDepthOffset() + overlayDepthShift_);
    SetOrigins(depth, -scanOffsetX_, 0.0, depth, 0.0, -scanOffsetY_);

    if (!keepSettings) {
        ApplyVisualizationSettings(userSettings_);
        comment_ = SettingDescriptors::HeldIn("Comment", userSettings_).asString();
    } else {
        comment_.clear();
    }

    NotifyChange(All);
    NotifyChange(SumUpThickness);
    NotifyChange(SceneData);
    NotifyChange(Comment);

    settingsHistory_->Reset(keepSettings ? User::Settings() : scan->emViewSettings);
}

void ModelBase::PadAndCutAScans(HDF::Scan& scan) {
    quickScan_ = false;
    if (scan.scanKind == HDF::QuickScan) {
        quickScan_ = true;
        scanOffsetX_ = QuickScanOffset;
    } else if (IsGridKind(scan.scanKind)) {
        scanOffsetX_ = ImageScanOffset;
        scan.PadAScans(PaddedAScans(scan.scanKind, processing_.GetSampleDistance()));
        scan.TruncateAScans(CutAScans(scan.scanKind, processing_.GetSampleDistance()));
    }
}

void ModelBase::BuildVolumes(HDF::Scan& scan, const Vec3& spacing) {
    const HDF::VolumeSpacing volumeSpacing{spacing[0], spacing[1], spacing[2]};
    struct Input {
        vtkSmartPointer<vtkImageData> volume;
        vtkSmartPointer<vtkIntArray> firstValid = vtkSmartPointer<vtkIntArray>::New();
        vtkSmartPointer<vtkIntArray> validLength = vtkSmartPointer<vtkIntArray>::New();
    };
    // The volumes of a discarded scan go before the next ones are made in
    // their place; a chain that has a scan keeps its volume until it gets
    // the next. Both volumes are checked before either chain gets one.
    scanObjectsX_->chain->ReleaseInput();
    scanObjectsY_->chain->ReleaseInput();
    Input inputs[2];
    for (int y = 0; y < 2; ++y) {
        if ((y == 1 ? scan.ySweeps : scan.xSweeps).size() == 0)
            continue;
        Input& input = inputs[y];
        input.volume = y == 1 ? HDF::CreateVolumeY(scan, input.firstValid, input.validLength, volumeSpacing)
                              : HDF::CreateVolumeX(scan, input.firstValid, input.validLength, volumeSpacing);
        if (input.volume)
            ChainInput::CheckVolume(*input.volume);
    }
    // A stored time zero is applied before the volumes exist. One at or past
    // their last sample would leave the stages after the migration an empty
    // volume, so it falls back to the first sample.
    for (const Input& input : inputs) {
        const int samples = input.volume ? input.volume->GetDimensions()[0] : 0;
        if (input.volume && GetTimeZero() >= samples) {
            Log("Time zero " + std::to_string(GetTimeZero()) + " is not below the scan's " +
                std::to_string(samples) + " samples and is set to 0");
            scanObjectsX_->chain->SetTimeZero(0);
            scanObjectsY_->chain->SetTimeZero(0);
        }
    }
    for (int y = 0; y < 2; ++y) {
        ScanObjects* objects = y == 1 ? scanObjectsY_.get() : scanObjectsX_.get();
        if (inputs[y].volume)
            objects->SetInput(inputs[y].volume, inputs[y].firstValid, inputs[y].validLength);
        else
            objects->SetInput(nullptr, nullptr, nullptr);
    }
}

void ModelBase::PlaceQuickScan(const HDF::Scan& scan) {
    if (scan.startPoint == HDF::RightLeft || scan.startPoint == HDF::BottomUp)
        scanOffsetX_ = static_cast<double>(scan.xSweeps.GetAScanCount()) * processing_.GetSampleDistance() -
                       QuickScanOffset;
    decorations_->ShapeDirectionMark(DirectionMarkCorners(scan.startPoint), DirectionMarkPosition);
    decorations_->PlaceStartPoint(QuickScanConePosition);
}

void ModelBase::PlaceImageScan(const HDF::Scan& scan) {
    scanOffsetY_ = scanOffsetX_;
    const double grid = GridSize(scan.scanKind);
    const double far = grid + 60.0;
    const double alongX =
        static_cast<double>(scan.xSweeps.GetAScanCount()) * processing_.GetSampleDistance() - grid - 120.0;
    const double alongY =
        static_cast<double>(scan.ySweeps.GetAScanCount()) * processing_.GetSampleDistance() - grid - 120.0;
    switch (scan.startPoint) {
    case HDF::TopLeft:
        decorations_->PlaceStartPoint({ConeX, -60.0, -60.0});
        break;
    case HDF::TopRight:
        decorations_->PlaceStartPoint({ConeX, far, -60.0});
        scanOffsetX_ = alongX;
        break;
    case HDF::BottomRight:
        decorations_->PlaceStartPoint({ConeX, far, far});
        scanOffsetX_ = alongX;
        scanOffsetY_ = alongY;
        break;
    case HDF::BottomLeft:
        decorations_->PlaceStartPoint({ConeX, -60.0, far});
        scanOffsetY_ = alongY;
        break;
    default:
        break;
    }
}
