/*
 * Moves knowledge-base and calibration bytes between records of fixed layout and the analysis
 * data, and judges with the calibration which bars stay. The functions hold no state; they read
 * and write the caller's buffers, which must be as large as the layout says, KB::kSize bytes for a
 * knowledge base.
 */
#include "rebar/analysisdocs/AnalysisInputs.h"

#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/analysis/RZAnalysisData.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/kbase/MR50_KB_Converter.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/DiameterResultRecord.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace MIREL::AnalysisInputs {

namespace KB = VKF::KnowledgeMR50;
namespace Classic = VKF::ImageScanClassicLayout;
using VKF::RecordFields::Load;

std::uint16_t LimitCount(std::size_t count, std::size_t available) {
    // Without the last bound a count of 65536 would be cast to 0.
    return static_cast<std::uint16_t>(std::min({count, available, std::size_t{0xFFFF}}));
}

void RefreshCalibration(const RZAnalysisData& data, const RZXAGeneric* adapter, CalibrationCopy& copy) {
    // Copies 136 bytes, so the adapter's record must be at least that long; an analysis not yet
    // prepared keeps its old copy.
    if (adapter && data.prepared)
        std::memcpy(copy.data(), adapter->GetCalibration(), copy.size());
}

bool IsCalibrationApplied(const RZAnalysisData& data) {
    return data.useCalibration && data.calibration &&
           data.calibration[VKF::ERDCalibration_MR50::kCalibrated] != 0;
}

bool UseCalibration(RZAnalysisData& data, bool use) {
    if (data.useCalibration == use)
        return false;
    data.useCalibration = use;
    return true;
}

void CopyDiameters(const std::uint8_t* knowledgeBase, VKF::DiameterResultRecord& record) {
    record.ClearDiameterNames();
    record.ClearDiameters();
    // The count is a byte of the base itself and may exceed what the tables hold.
    const std::size_t count = std::min<std::size_t>(knowledgeBase[KB::kDiameterCount], KB::kMaxDiameters);
    for (std::size_t j = 0; j < count; ++j) {
        const char* name =
            reinterpret_cast<const char*>(knowledgeBase + KB::kDiameterNames + j * KB::kDiameterNameSize);
        // A name that fills its field has no closing zero; strnlen stops at the field's end.
        record.SetDiameterName(static_cast<std::uint8_t>(j),
                               std::string(name, strnlen(name, KB::kDiameterNameSize)));
        record.SetDiameter(static_cast<std::uint8_t>(j), Load<float>(knowledgeBase, KB::kDiameters + 4 * j));
    }
}

bool KeepsBar(const RZAnalysisData& data, bool calibrationApplied, std::uint8_t code, float cover) {
    if (!calibrationApplied || !data.calibration) {
        return true;
    }
    const float calibrated = Load<float>(data.calibration, VKF::ERDCalibration_MR50::kCover);
    // For a calibrated cover of 50 mm, 59.9 stays and 60 goes. A NaN cover fails the comparison
    // and goes too.
    return code == data.diameterCode && std::fabs(cover - calibrated) < 10.0f;
}

void ResetClassicKnowledge(std::uint8_t* buffer) {
    std::memcpy(buffer, BuiltInKnowledgeBase::Default(), KB::kSize);
}

const std::uint8_t* ConvertClassicKnowledge(std::uint8_t* buffer, const std::uint8_t* classicBase,
                                            const std::uint8_t* classicRaw) {
    if (classicBase && classicRaw) {
        std::array<float, Classic::kChannelParameterCount> factors{};
        for (std::size_t i = 0; i < factors.size(); ++i) {
            factors[i] = Load<float>(classicRaw, Classic::kChannelParameters + 4 * i);
        }
        if (MR50_KB_Converter().Convert(buffer, classicBase, factors.data())) {
            return buffer;
        }
    }
    // Reached when an input is missing or the conversion fails; the copy covers the full size, so
    // nothing a failed conversion wrote remains.
    ResetClassicKnowledge(buffer);
    return buffer;
}

} // namespace MIREL::AnalysisInputs
