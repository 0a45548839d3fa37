#include "base/scan/em/EMScan7Trk.h"

#include <limits>

namespace Sensing {

EMSample::EMSample() { values.fill(std::numeric_limits<float>::quiet_NaN()); }

EMSample::EMSample(const SensorEM& record)
    : values{static_cast<float>(record.S1_X_re), static_cast<float>(record.S1_X_im),
             static_cast<float>(record.S1_Z_re), static_cast<float>(record.S1_Z_im),
             static_cast<float>(record.S2_X_re), static_cast<float>(record.S2_X_im),
             static_cast<float>(record.S2_Z_re), static_cast<float>(record.S2_Z_im),
             static_cast<float>(record.S3_X_re), static_cast<float>(record.S3_X_im),
             static_cast<float>(record.S3_Z_re), static_cast<float>(record.S3_Z_im),
             static_cast<float>(record.S4_X_re), static_cast<float>(record.S4_X_im)} {}

std::pair<int, int> EMScan7Trk::GetGridSize() const {
    switch (kind_) {
    case KindImage4x4:
        return {120, 120};
    case KindImage8x8:
        return {240, 240};
    case KindQuick:
        return {6000, 30};
    default:
        return {0, 0};
    }
}

bool EMScan7Trk::IsValid() const {
    if (GetPasses().empty() || kind_ == KindNone)
        return false;
    for (const auto& [key, pass] : GetPasses())
        if (pass.samples.empty())
            return false;
    return true;
}

} // namespace Sensing
