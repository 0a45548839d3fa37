/*
 * Keeps the depth calibration made at the cursor: its position, the processing parameters and the
 * calibrated permittivity go as a JSON record into the open scan's user settings. The markers are
 * placed from that record, so CalibrateDepthAtCursor fills it first and places them afterwards.
 * The permittivity also lives in processing_, where RestoreDepthCalibration puts it back from a
 * record and ClearDepthCalibration sets it to zero. The position is only in the record, so the
 * test for the cursor being at the calibration consults both.
 */
#include "base/model/ModelBase.h"

#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/vis/Markers.h"
#include "base/vis/SceneObjects.h"
#include "common/JsonText.h"

#include <vtkImageActor.h>

#include <cmath>

namespace {
// The cursor is at the calibration within 10 mm.
constexpr double AtCalibrationDistance2 = 100.0; // mm²

std::string MigrationName(int index) {
    switch (index) {
    case 0:
        return "Fk";
    case 1:
        return "Kirchhoff";
    default:
        return {};
    }
}

// The member as an object, replacing whatever else another program left
// there: the record's own members must be writable.
Json::Value& ObjectMember(Json::Value& value, const char* key) {
    // Non-const access adds a missing key as null, which the check below then turns into an empty
    // object. A member that is already an object keeps its other keys.
    Json::Value& member = value[key];
    if (!member.isObject())
        member = Json::Value(Json::objectValue);
    return member;
}

// A member of the record that is no real number counts as 0.
double RealOrZero(const Json::Value& record, const char* object, const char* key) {
    // jsoncpp allows access by key only on objects and null, so both levels are checked before the
    // value is read. Integers give 0 as well: a parsed 120.0 counts, a parsed 120 does not.
    if (!record.isObject() || !record[object].isObject())
        return 0.0;
    const Json::Value& value = record[object][key];
    return value.type() == Json::realValue ? value.asDouble() : 0.0;
}
} // namespace

void ModelBase::PlaceCalibrationMarkers() {
    if (!scan_)
        return;
    const Json::Value& record = scan_->userSettings.markers.depthCalibration;
    const double x = RealOrZero(record, "Position", "X");
    const double y = RealOrZero(record, "Position", "Y");
    const double z = RealOrZero(record, "Calibrated", "Z");
    // The section images' offsets in the 2D layout turn a depth into a place in that view: with Z
    // 120 and an X image offset of 300, the X marker's second coordinate is 420.
    const double sectionX = scanObjectsX_->sectionImage->GetActor()->GetPosition()[2];
    const double sectionY = scanObjectsY_->sectionImage->GetActor()->GetPosition()[1];
    calibrationMarkerTop_->SetPosition(x, y);
    calibrationMarkerX_->SetPosition(x, z + sectionX);
    calibrationMarkerY_->SetPosition(z + sectionY, y);
}

void ModelBase::CalibrateDepthAtCursor() {
    if (!scan_)
        return;
    // Members are written into the stored record, so that members other
    // programs keep there stay.
    Json::Value& record = scan_->userSettings.markers.depthCalibration;
    if (!record.isObject())
        record = Json::Value(Json::objectValue);
    Json::Value& position = ObjectMember(record, "Position");
    position["X"] = cursorX_;
    position["Y"] = cursorY_;
    position["Z"] = cursorZ_;
    // Must precede the read of the calibrated permittivity below, so that the record holds the
    // value in force after this calibration.
    processing_.MarkCalibrated();
    Json::Value& parameters = ObjectMember(record, "Parameters");
    parameters["Permittivity"] = processing_.GetPermittivity();
    parameters["TimeZero"] = GetTimeZero();
    parameters["DepthOffset"] = processing_.GetDepthOffsetConstant();
    parameters["DepthOffsetSlope"] = processing_.GetDepthOffsetSlope();
    parameters["MigrationAlgorithm"] = MigrationName(processing_.GetMigrationAlgorithm());
    Json::Value& calibrated = ObjectMember(record, "Calibrated");
    calibrated["Z"] = cursorZ_;
    calibrated["Permittivity"] = processing_.GetCalibratedPermittivity();

    PlaceCalibrationMarkers();
    UpdateCursorGraphics();
    NotifyChange(DepthCalibration);
}

void ModelBase::RestoreDepthCalibration(const Json::Value& record) {
    const Json::Value& calibrated = FindJsonMember(record, {"Calibrated", "Permittivity"});
    if (calibrated.isDouble()) {
        processing_.SetCalibratedPermittivity(calibrated.asFloat());
        // The markers read the record stored in the open scan, not the argument, so the stored one
        // has to be in place before this call.
        PlaceCalibrationMarkers();
        UpdateCursorGraphics();
    } else {
        ClearDepthCalibration();
    }
}

void ModelBase::ClearDepthCalibration() {
    if (!scan_)
        return;
    scan_->userSettings.markers.depthCalibration = Json::Value();
    processing_.SetCalibratedPermittivity(0.0f);
    UpdateCursorGraphics();
    NotifyChange(DepthCalibration);
}

bool ModelBase::HasDepthCalibration() const { return processing_.HasCalibration(); }

bool ModelBase::IsDepthCalibrationValid() const { return processing_.IsCalibrationValid(); }

bool ModelBase::IsCursorAtDepthCalibration() const {
    if (!HasDepthCalibration() || !scan_)
        return false;
    const Json::Value& record = scan_->userSettings.markers.depthCalibration;
    if (!record.isObject() || !record["Position"].isObject())
        return false;
    const Json::Value& position = record["Position"];
    const Json::Value& x = position["X"];
    const Json::Value& y = position["Y"];
    const Json::Value& z = position["Z"];
    // Only reals count: the record always stores them so.
    if (x.type() != Json::realValue || y.type() != Json::realValue || z.type() != Json::realValue)
        return false;
    const double dx = x.asDouble() - cursorX_;
    const double dy = y.asDouble() - cursorY_;
    const double dz = z.asDouble() - cursorZ_;
    // Squares are compared, which saves the root. Offsets of 6, 6 and 5 mm give 97 and count as at
    // the calibration; 6, 8 and 0 give exactly 100 and do not.
    return dx * dx + dy * dy + dz * dz < AtCalibrationDistance2;
}
