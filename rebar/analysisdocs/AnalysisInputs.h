#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace VKF {
class DiameterResultRecord;
}

namespace MIREL {

class RZAnalysisData;
class RZXAGeneric;

// What the analysis and calibration documents share: where the knowledge
// base and calibration come from, how bars are judged, and the bounds that
// keep a sample count inside the record it points into.
namespace AnalysisInputs {

// Samples one line of one channel can hold in an image scan.
constexpr std::uint16_t kTrackSamples = 400;
constexpr std::uint8_t kAutomaticDiameter = 254;

// The count read from the file, never more than the samples behind it.
std::uint16_t LimitCount(std::size_t count, std::size_t available);

// The diameter names and values of a knowledge base (MR50 layout) replace
// those of a result record.
void CopyDiameters(const std::uint8_t* knowledgeBase, VKF::DiameterResultRecord& record);

// With a calibration applied only bars of the calibrated diameter code whose
// cover lies strictly within 10 mm of the calibrated cover are kept.
bool KeepsBar(const RZAnalysisData& data, bool calibrationApplied, std::uint8_t code, float cover);

// An analysis document's own copy of the scan's calibration record.
using CalibrationCopy = std::array<std::uint8_t, 136>;

// The scan's calibration record changes under a running document when a
// calibration succeeds, fails or is switched: a prepared analysis follows it.
void RefreshCalibration(const RZAnalysisData& data, const RZXAGeneric* adapter, CalibrationCopy& copy);

bool IsCalibrationApplied(const RZAnalysisData& data);

// True when the use changed: results found the other way no longer hold.
bool UseCalibration(RZAnalysisData& data, bool use);

// The classic kinds analyse against their MT40 knowledge base converted into
// the MR50 layout, or against the built-in base when that is impossible.
// Returns the buffer, filled either way.
const std::uint8_t* ConvertClassicKnowledge(std::uint8_t* buffer, const std::uint8_t* classicBase,
                                            const std::uint8_t* classicRaw);

// The built-in knowledge base into a classic kind's buffer.
void ResetClassicKnowledge(std::uint8_t* buffer);

} // namespace AnalysisInputs
} // namespace MIREL
