#pragma once

#include <cstdint>

namespace MIREL {

// The MR50 knowledge bases the program carries, in the 13720-byte MR50
// layout: the default one for scans without their own base, and the older
// one that text exports recorded before its release refer to.
namespace BuiltInKnowledgeBase {
// "MR50:DIN-488", "2004-07-27 HW"
const std::uint8_t* Default();
// "MR50:DIN-488", "2004-03-31 HW"
const std::uint8_t* Older();
} // namespace BuiltInKnowledgeBase

// The calibration record a scan without calibration is analysed with: not
// valid, no reference bar, unit factors (136 bytes).
const std::uint8_t* DefaultCalibrationRecord();

} // namespace MIREL
