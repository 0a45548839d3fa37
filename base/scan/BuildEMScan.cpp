#include "base/scan/Scan.h"
#include "base/scan/em/EMScan7Trk.h"
#include "common/JsonText.h"

namespace HDF {
namespace {

// Only the device's latest start-up test counts: a non-zero integer or a true
// flag in its "EMSensor" member means the sensor failed. Reals, texts and
// anything else let the EM data through.
bool EMSensorFailed(const Json::Value& metaData) {
    const Json::Value& tests = FindJsonMember(metaData, {"RawData", "SystemStatus", "StartupTests"});
    if (!tests.isArray() || tests.empty())
        return false;
    const Json::Value& result = FindJsonMember(tests[tests.size() - 1], {"EMSensor"});
    switch (result.type()) {
    case Json::intValue:
        return result.asInt64() != 0;
    case Json::uintValue:
        return result.asUInt64() != 0;
    case Json::booleanValue:
        return result.asBool();
    default:
        return false;
    }
}

int EMKindOf(ScanKind kind) {
    switch (kind) {
    case QuickScan:
        return Sensing::EMScan7Trk::KindQuick;
    case ImageScan4x4:
        return Sensing::EMScan7Trk::KindImage4x4;
    case ImageScan8x8:
        return Sensing::EMScan7Trk::KindImage8x8;
    default:
        return Sensing::EMScan7Trk::KindNone;
    }
}

int StartPositionOf(StartPoint point) {
    switch (point) {
    case LeftRight:
    case TopLeft:
        return 0;
    case BottomUp:
    case BottomLeft:
        return 1;
    case RightLeft:
    case BottomRight:
        return 2;
    case TopDown:
    case TopRight:
        return 3;
    default:
        return Sensing::EMScan7Trk::StartPositionUnknown;
    }
}

// In grid cells. A quick scan's sign follows the direction of travel relative
// to the scan direction the user chose.
int PassOffset(int kind, int startPosition, bool reversed) {
    if (kind != Sensing::EMScan7Trk::KindQuick)
        return reversed ? 2 : 32;
    const bool againstStart = startPosition == 1 || startPosition == 2;
    return (reversed != againstStart) ? -15 : 15;
}

} // namespace

std::shared_ptr<Sensing::EMScan7Trk> Scan::BuildEMScan() const {
    auto emScan = std::make_shared<Sensing::EMScan7Trk>();
    if (EMSensorFailed(MetaData))
        return emScan;
    const int kind = EMKindOf(scanKind);
    if (kind == Sensing::EMScan7Trk::KindNone)
        return emScan;
    const int startPosition = StartPositionOf(startPoint);
    emScan->SetKind(kind);
    emScan->SetStartPosition(startPosition);

    Sensing::EMPassMap passes;
    for (const auto& [orientation, axis] : {std::pair{1, Sweep::X}, std::pair{2, Sweep::Y}}) {
        const SweepList& sweeps = GetSweeps(axis);
        for (std::size_t i = 0; i < sweeps.size(); ++i) {
            const Sweep& sweep = sweeps[i];
            if (sweep.emRecords.empty())
                continue;
            Sensing::EMPass pass;
            pass.orientation = orientation;
            pass.sweepIndex = static_cast<int>(i);
            pass.reversed = sweep.reversed;
            pass.offset = PassOffset(kind, startPosition, sweep.reversed);
            pass.samples.reserve(sweep.emRecords.size());
            for (const SensorEM& record : sweep.emRecords)
                pass.samples.emplace_back(record);
            passes.try_emplace({pass.orientation, pass.sweepIndex}, std::move(pass));
        }
    }
    emScan->SetPasses(std::move(passes));
    return emScan;
}

} // namespace HDF
