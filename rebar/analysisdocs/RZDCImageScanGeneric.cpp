#include "rebar/analysisdocs/RZDCImageScanGeneric.h"

#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/analysisdocs/AnalysisInputs.h"
#include "rebar/core/RZKernel.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kernel/IActiveImageScanModel.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MIREL {

namespace {
using Calibration = VKF::ERDCalibration_MR50;
namespace KB = VKF::KnowledgeMR50;
namespace Image = VKF::ImageScanLayout;
namespace Classic = VKF::ImageScanClassicLayout;
using VKF::RecordFields::Load;
using VKF::RecordFields::Store;

constexpr double kSearchRadius = 20.0;
constexpr double kWindowHalf = 20.0;
constexpr double kScanSize = 600.0;
constexpr double kLineSpacing = 150.0;
constexpr int kCodeTolerance = 3;
constexpr double kCoverTolerance = 20.0;
constexpr double kBarCoverTolerance = 10.0;
constexpr double kBarDiameterTolerance = 6.0;
constexpr double kKeepCoverTolerance = 10.0;
constexpr double kKeepDiameterTolerance = 2.0;
constexpr double kSpacingLimit = 100000.0;
constexpr std::size_t kFactorA = 24, kFactorB = 32, kFactorStride = 16;
constexpr std::uint8_t kRowOrientation = 2;
constexpr std::uint8_t kUsableQuality = 2;

bool IsBarKind(std::uint8_t kind) { return kind == 3 || kind == 4; }
} // namespace

RZDCImageScanGeneric::RZDCImageScanGeneric(AKernel* kernel) : ARZDocumentCalibration(kernel) {
    std::memcpy(working_.data(), DefaultCalibrationRecord(), kRecordSize);
}

std::uint8_t RZDCImageScanGeneric::LineOf(std::uint8_t orientation, float x, float y) {
    if (orientation == kRowOrientation) {
        return static_cast<std::uint8_t>(std::clamp(std::trunc(y / kLineSpacing), 0.0, 3.0));
    }
    return static_cast<std::uint8_t>(std::clamp(4.0 - std::trunc(x / -kLineSpacing), 4.0, 7.0));
}

double RZDCImageScanGeneric::PositionOf(std::uint8_t orientation, float x, float y) {
    return orientation == kRowOrientation ? x : y;
}

RZDCImageScanGeneric::Window RZDCImageScanGeneric::WindowAround(double position) {
    return {std::max(position - kWindowHalf, 0.0), std::min(position + kWindowHalf, kScanSize)};
}

std::uint8_t RZDCImageScanGeneric::CommonCode(const std::vector<std::uint8_t>& codes) {
    if (codes.empty()) {
        return 254;
    }
    unsigned sum = 0;
    for (const std::uint8_t code : codes) {
        sum += code;
    }
    // Half up in whole numbers: (2 sum + n) / 2n.
    return static_cast<std::uint8_t>((2 * sum + codes.size()) / (2 * codes.size()));
}

void RZDCImageScanGeneric::DeleteChannels() {
    for (std::size_t c = 0; c < kChannels; ++c) {
        modules_[c].reset();
        data_[c].init();
    }
}

void RZDCImageScanGeneric::ClearDocument() {
    result_ = kCalibrated;
    StoreProgress(0);
    std::memcpy(working_.data(), DefaultCalibrationRecord(), kRecordSize);
    DeleteChannels();
}

void RZDCImageScanGeneric::AttachToKernel() {
    ClearDocument();
    adapter_ = nullptr;
    model_ = nullptr;
    analysis_ = nullptr;
    results_ = nullptr;
    if (auto* kernel = dynamic_cast<RZKernel*>(GetKernel())) {
        analysis_ = kernel->GetAnalysisDocument();
        model_ = dynamic_cast<IActiveImageScanModel*>(kernel->GetActiveModel());
        adapter_ = dynamic_cast<RZXAGeneric*>(kernel->GetAdapter());
    }
    if (adapter_) {
        std::memcpy(working_.data(), adapter_->GetCalibration(), kRecordSize);
    }
    ConnectResults();
}

void RZDCImageScanGeneric::ConnectResults() {
    auto* image = dynamic_cast<RZXAImageScanGeneric*>(adapter_);
    results_ = image ? image->GetAreaResultRecord() : nullptr;
}

bool RZDCImageScanGeneric::CanCalibrate() { return adapter_ != nullptr; }

bool RZDCImageScanGeneric::PrepareLine(std::uint8_t) {
    DeleteChannels();
    return false;
}

bool RZDCImageScanGeneric::HasCalibration() { return CanCalibrate() && adapter_->HasCalibration(); }

bool RZDCImageScanGeneric::IsCalibrationUsed() { return CanCalibrate() && adapter_->IsCalibrationUsed(); }

int RZDCImageScanGeneric::Run(void*) {
    Run();
    return ExitInstance();
}

void RZDCImageScanGeneric::Reset() {
    std::memcpy(working_.data(), DefaultCalibrationRecord(), kRecordSize);
    result_ = kCalibrated;
    if (adapter_) {
        adapter_->ClearResults();
        adapter_->SetCalibration(working_.data());
        adapter_->SetCalibrationUse(false);
    }
    if (analysis_) {
        analysis_->CalibrationReset();
    }
}

// Whether the calibration is on: the channel records forget it after each
// run, the scan keeps it.
bool RZDCImageScanGeneric::IsSwitchedOn() const {
    return adapter_ ? adapter_->IsCalibrationUsed() : data_[0].useCalibration;
}

void RZDCImageScanGeneric::SwitchOn() {
    if (IsSwitchedOn()) {
        return;
    }
    for (RZAnalysisData& data : data_) {
        data.useCalibration = true;
    }
    if (adapter_) {
        adapter_->SetCalibrationUse(true);
    }
    if (analysis_) {
        analysis_->CalibrationUsed();
    }
    if (results_) {
        results_->ClearResults();
    }
}

void RZDCImageScanGeneric::SwitchOff() {
    if (!IsSwitchedOn()) {
        return;
    }
    for (RZAnalysisData& data : data_) {
        data.useCalibration = false;
    }
    if (adapter_) {
        adapter_->SetCalibrationUse(false);
    }
    if (analysis_) {
        analysis_->CalibrationReset();
    }
    if (results_) {
        results_->ClearResults();
    }
}

bool RZDCImageScanGeneric::TakeLine(const std::uint8_t* knowledgeBase, const std::uint8_t* raw, bool classic,
                                    float depthOffset, std::uint8_t line) {
    const std::uint8_t code =
        model_ ? model_->GetEffectiveDiameterIndex() : AnalysisInputs::kAutomaticDiameter;
    IKernelUserInterface* ui = GetKernel() ? GetKernel()->GetUserInterface() : nullptr;
    const std::size_t lengths = classic ? Classic::kLineLengths : Image::kLineLengths;
    const std::size_t directions = classic ? Classic::kDirections : Image::kDirections;
    for (std::size_t i = 0; i < kChannels; ++i) {
        RZAnalysisData& data = data_[i];
        data.diameterCode = code;
        data.knowledgeBase = knowledgeBase;
        if (raw && line < VKF::ImageScanLines::kLines) {
            const bool reversed = raw[directions + line] != 0;
            const std::size_t mirrored = 6 - i;
            const std::size_t stored = classic && reversed ? mirrored : i;
            const std::size_t offset =
                classic ? Classic::SampleOffset(line, stored, 0) : Image::SampleOffset(line, stored, 0);
            data.sampleCount = AnalysisInputs::LimitCount(Load<std::uint16_t>(raw, lengths + 2 * line),
                                                          AnalysisInputs::kTrackSamples);
            data.samples = reinterpret_cast<const std::uint16_t*>(raw + offset);
            data.channel = static_cast<std::uint8_t>(classic ? stored : (reversed ? i : mirrored));
            data.depthOffset = depthOffset;
        }
        data.useCalibration = false;
        data.prepared = true;
        data.step = 1.5f;
        modules_[i] = std::make_unique<RZAnalysisModuleMR50>(&data, ui);
    }
    return raw != nullptr;
}

RZDCImageScanGeneric::Saved RZDCImageScanGeneric::SaveCalibration() {
    Saved saved;
    if (adapter_) {
        saved.held = adapter_->HasCalibration();
        std::memcpy(saved.record.data(), adapter_->GetCalibration(), kRecordSize);
        saved.used = adapter_->IsCalibrationUsed();
        saved.diameterIndex = adapter_->GetDiameterIndex();
        saved.diameterUse = adapter_->GetDiameterIndexUse();
    }
    saved.modelUsed = model_ && model_->IsCalibrationUsed();
    return saved;
}

void RZDCImageScanGeneric::RestoreCalibration(const Saved& saved) {
    if (adapter_ && saved.held) {
        adapter_->SetCalibration(saved.record.data());
        adapter_->SetCalibrationUse(saved.used);
        adapter_->SetDiameterIndex(saved.diameterIndex);
        adapter_->SetDiameterIndexUse(saved.diameterUse);
    }
    if (analysis_ && saved.modelUsed) {
        analysis_->CalibrationUsed();
    }
}

void RZDCImageScanGeneric::Run() {
    result_ = kRunning;
    if (!adapter_ || !model_ || !analysis_) {
        AttachToKernel();
        result_ = kRunning;
    }
    ConnectResults();
    float x = 300, y = 300;
    std::uint8_t referenceCode = AnalysisInputs::kAutomaticDiameter;
    double referenceCover = 0;
    if (model_) {
        x = static_cast<float>(model_->GetCursorX());
        y = static_cast<float>(model_->GetCursorY());
        referenceCode = model_->GetCalibratedDiameterCode();
        referenceCover = model_->GetCalibratedCover();
    }
    // A calibration that fails must not cost the user the one they had: it
    // is kept aside and put back unless the new one succeeds.
    const Saved saved = SaveCalibration();
    if (model_) {
        model_->ResetCalibration();
    }
    if (adapter_ && adapter_->HasCalibration()) {
        adapter_->ClearResults();
        adapter_->SetCalibration(DefaultCalibrationRecord());
        adapter_->SetCalibrationUse(false);
    }
    if (analysis_) {
        analysis_->CalibrationReset();
        analysis_->Run();
    }
    result_ = Calibrate(x, y, referenceCode, referenceCover);
    if (result_ != kCalibrated) {
        RestoreCalibration(saved);
    }
    DeleteChannels();
}

std::int32_t RZDCImageScanGeneric::Calibrate(float x, float y, std::uint8_t referenceCode,
                                             double referenceCover) {
    if (!results_ || !adapter_ || !GetKernel()) {
        return kNoBar;
    }
    const VKF::FoundResult found = results_->FindResult(x, y, VKF::AreaResults::kFindBoth, kSearchRadius);
    if (found.analysis != kUsableQuality || !IsBarKind(found.state)) {
        return kNoBar;
    }
    const std::uint8_t orientation = found.direction;
    const Window window = WindowAround(PositionOf(orientation, found.x, found.y));
    std::memcpy(working_.data(), DefaultCalibrationRecord(), kRecordSize);
    if (!PrepareLine(LineOf(orientation, found.x, found.y))) {
        return kDisagrees;
    }
    std::array<ChannelFit, kChannels> fits;
    std::vector<std::uint8_t> codes;
    double covers = 0;
    for (std::size_t c = 0; c < kChannels; ++c) {
        fits[c] = AnalyseChannel(c, window);
        if (!fits[c].valid) {
            return kNoBar;
        }
        codes.push_back(fits[c].code);
        covers += fits[c].cover;
    }
    const std::uint8_t code = CommonCode(codes);
    const double cover = covers / kChannels;
    if (std::abs(int{code} - int{referenceCode}) > kCodeTolerance ||
        std::fabs(referenceCover - cover) > kCoverTolerance) {
        return kDisagrees;
    }
    ComputeFactors(fits, referenceCode, referenceCover, code, cover);
    Store<float>(working_.data(), Calibration::kCover, static_cast<float>(referenceCover));
    working_[Calibration::kCalibrated] = 1;
    working_[Calibration::kDiameterCode] = referenceCode;
    working_[Calibration::kDirection] = orientation == kRowOrientation ? 2 : 1;
    const std::string serial = model_ ? model_->GetScannerSerialNumber() : std::string();
    std::memset(working_.data() + Calibration::kSerialNumber, 0, 8);
    std::memcpy(working_.data() + Calibration::kSerialNumber, serial.data(),
                std::min<std::size_t>(serial.size(), 8));
    if (model_) {
        model_->SetDiameterIndex(referenceCode);
        model_->SetDiameterIndexUse(true);
    }
    adapter_->ClearResults();
    adapter_->SetDiameterIndex(referenceCode);
    adapter_->SetDiameterIndexUse(true);
    adapter_->SetCalibration(working_.data());
    adapter_->SetCalibrationUse(true);
    if (model_) {
        model_->UseCalibration();
    }
    return kCalibrated;
}

float RZDCImageScanGeneric::DiameterOf(const std::uint8_t* knowledgeBase, std::uint8_t code) {
    if (!knowledgeBase ||
        code >= std::min<std::size_t>(knowledgeBase[KB::kDiameterCount], KB::kMaxDiameters)) {
        return 0.0f;
    }
    return Load<float>(knowledgeBase, KB::kDiameters + 4 * code);
}

bool RZDCImageScanGeneric::BarsAgree(const std::vector<SeenBar>& bars, const std::uint8_t* knowledgeBase,
                                     std::uint8_t code, double cover) {
    const float diameter = DiameterOf(knowledgeBase, code);
    return std::all_of(bars.begin(), bars.end(), [&](const SeenBar& bar) {
        return std::fabs(bar.cover - cover) <= kBarCoverTolerance &&
               std::fabs(DiameterOf(knowledgeBase, bar.code) - diameter) <= kBarDiameterTolerance &&
               bar.position - bar.previous >= cover;
    });
}

RZDCImageScanGeneric::ChannelFit RZDCImageScanGeneric::AnalyseChannel(std::size_t channel,
                                                                      const Window& window) {
    ChannelFit fit;
    RZAnalysisModuleMR50* module = modules_[channel].get();
    if (!module || module->analyseRebars(nullptr) != 0 || !module->getSingleScan()) {
        return fit;
    }
    const RZAnaSingleScan& scan = *module->getSingleScan();
    std::vector<std::uint32_t> inside;
    for (std::uint32_t b = 0; b < scan.fittedPositions.size(); ++b) {
        if (scan.fittedPositions[b] >= window.lo && scan.fittedPositions[b] <= window.hi) {
            inside.push_back(b);
        }
    }
    if (inside.empty()) {
        return fit;
    }
    for (const std::uint32_t b : inside) {
        fit.amplitude += scan.amplitudeA[b];
        fit.width += scan.widthB[b];
    }
    fit.amplitude /= static_cast<double>(inside.size());
    fit.width /= static_cast<double>(inside.size());
    const RZAnaSingleScan::Estimate estimate = scan.estimateCoverAndDiameter(
        fit.amplitude, fit.width, AnalysisInputs::kAutomaticDiameter, kSpacingLimit);
    if (estimate.code >= 254) {
        return fit;
    }
    fit.code = estimate.code;
    fit.cover = estimate.cover;
    std::vector<SeenBar> seen;
    for (const std::uint32_t b : inside) {
        seen.push_back({scan.fittedPositions[b], b == 0 ? kNoPreviousBar : scan.fittedPositions[b - 1],
                        scan.covers[b], scan.codes[b]});
    }
    if (!BarsAgree(seen, data_[channel].knowledgeBase, fit.code, fit.cover)) {
        return fit;
    }
    fit.valid = true;
    return fit;
}

void RZDCImageScanGeneric::ComputeFactors(const std::array<ChannelFit, kChannels>& fits,
                                          std::uint8_t referenceCode, double referenceCover,
                                          std::uint8_t code, double cover) {
    std::array<bool, kChannels> factored{};
    std::array<bool, kChannels> disagrees{};
    double sumA = 0, sumB = 0;
    int count = 0;
    for (std::size_t i = 0; i < kChannels; ++i) {
        const std::uint8_t* base = data_[i].knowledgeBase;
        const std::size_t c = data_[i].channel;
        const std::size_t diameters = std::min<std::size_t>(base[KB::kDiameterCount], KB::kMaxDiameters);
        const std::size_t depths = std::min<std::size_t>(base[KB::kDepthCount], KB::kMaxDepths);
        const bool column = referenceCode < diameters;
        if (column && fits[i].valid) {
            for (std::size_t k = 0; k + 1 < depths; ++k) {
                const double d0 = Load<float>(base, KB::kDepths + 4 * k);
                const double d1 = Load<float>(base, KB::kDepths + 4 * (k + 1));
                if (!(d0 <= referenceCover && referenceCover <= d1) || d1 <= d0) {
                    continue;
                }
                const double t = (referenceCover - d0) / (d1 - d0);
                const double a0 = Load<float>(base, KB::CellOffset(KB::kTableA, c, referenceCode, k));
                const double a1 = Load<float>(base, KB::CellOffset(KB::kTableA, c, referenceCode, k + 1));
                const double b0 = Load<float>(base, KB::CellOffset(KB::kTableB, c, referenceCode, k));
                const double b1 = Load<float>(base, KB::CellOffset(KB::kTableB, c, referenceCode, k + 1));
                const double expectedA =
                    a0 > 0 && a1 > 0 ? std::exp((1 - t) * std::log(a0) + t * std::log(a1)) : 0.0;
                const double expectedB = (1 - t) * b0 + t * b1;
                if (expectedA != 0 && expectedB != 0) {
                    const double fa = fits[i].amplitude / expectedA, fb = fits[i].width / expectedB;
                    Store<float>(working_.data(), kFactorA + kFactorStride * c, static_cast<float>(fa));
                    Store<float>(working_.data(), kFactorB + kFactorStride * c, static_cast<float>(fb));
                    factored[i] = true;
                    sumA += fa;
                    sumB += fb;
                    ++count;
                }
                break;
            }
        }
        if (!factored[i]) {
            disagrees[i] = !(column && std::fabs(referenceCover - cover) <= kKeepCoverTolerance &&
                             std::fabs(DiameterOf(base, referenceCode) - DiameterOf(base, code)) <=
                                 kKeepDiameterTolerance);
        }
    }
    if (count == 0 || std::none_of(disagrees.begin(), disagrees.end(), [](bool d) { return d; })) {
        return;
    }
    for (std::size_t i = 0; i < kChannels; ++i) {
        if (!factored[i]) {
            const std::size_t c = data_[i].channel;
            Store<float>(working_.data(), kFactorA + kFactorStride * c, static_cast<float>(sumA / count));
            Store<float>(working_.data(), kFactorB + kFactorStride * c, static_cast<float>(sumB / count));
        }
    }
}

} // namespace MIREL
