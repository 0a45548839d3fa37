#include "rebar/analysisdocs/RZDCImageScan.h"

#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/analysisdocs/AnalysisInputs.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

namespace MIREL {

namespace {
namespace Classic = VKF::ImageScanClassicLayout;

template <typename Adapter> bool SubScanSelected(RZXAGeneric* adapter) {
    auto* block = dynamic_cast<Adapter*>(adapter);
    return block && block->IsSubScanMode() && block->HasSubScan(block->GetSelectedSubScan());
}
} // namespace

bool RZDCImageScan::PrepareLine(std::uint8_t line) {
    DeleteChannels();
    auto* image = dynamic_cast<RZXAImageScan*>(adapter_);
    const std::uint8_t* base = image ? image->GetKnowledgeBase() : nullptr;
    return TakeLine(base ? base : BuiltInKnowledgeBase::Default(), image ? image->GetRawData() : nullptr,
                    false, 0.0f, line);
}

bool RZDCBlockScan::CanCalibrate() { return SubScanSelected<RZXABlockScanOf<RZXAImageScan>>(adapter_); }

void RZDCBlockScan::Run() {
    SetResult(kRunning);
    if (CanCalibrate()) {
        RZDCImageScan::Run();
    }
}

RZDCImageScanClassic::RZDCImageScanClassic(AKernel* kernel) : RZDCImageScanGeneric(kernel) {
    AnalysisInputs::ResetClassicKnowledge(knowledge_.data());
}

void RZDCImageScanClassic::ClearDocument() {
    RZDCImageScanGeneric::ClearDocument();
    AnalysisInputs::ResetClassicKnowledge(knowledge_.data());
}

bool RZDCImageScanClassic::PrepareLine(std::uint8_t line) {
    DeleteChannels();
    auto* image = dynamic_cast<RZXAImageScanClassic*>(adapter_);
    const std::uint8_t* raw = image ? image->GetRawData() : nullptr;
    const std::uint8_t* base = AnalysisInputs::ConvertClassicKnowledge(
        knowledge_.data(), image ? image->GetKnowledgeBase() : nullptr, raw);
    const float offset = raw ? VKF::RecordFields::Load<float>(raw, Classic::kDepthOffset) : 0.0f;
    return TakeLine(base, raw, true, offset, line);
}

bool RZDCBlockScanTest::CanCalibrate() {
    return SubScanSelected<RZXABlockScanOf<RZXAImageScanClassic>>(adapter_);
}

void RZDCBlockScanTest::Run() {
    SetResult(kRunning);
    if (CanCalibrate()) {
        RZDCImageScanClassic::Run();
    }
}

} // namespace MIREL
