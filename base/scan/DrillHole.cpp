#include "base/scan/DrillHole.h"

#include "base/scan/MarkerJson.h"

#include <cmath>

namespace HDF {

DrillHole::DrillHole(double x, double y) : x_(x), y_(y) {}

DrillHole DrillHole::FromJson(const Json::Value& json) {
    using MarkerJson::Member;
    DrillHole hole(MarkerJson::Coordinate(Member(json, "X")), MarkerJson::Coordinate(Member(json, "Y")));
    hole.diameter_ = Member(json, "Diameter").asDouble();
    hole.depth_ = Member(json, "Depth").asDouble();
    hole.safetyMarginDiameter_ = Member(json, "SafetyMarginDiameter").asDouble();
    hole.safetyMarginDepth_ = Member(json, "SafetyMarginDepth").asDouble();
    hole.annotation_ = Member(json, "Annotation").asString();
    return hole;
}

Json::Value DrillHole::ToJson() const {
    if (!HasPosition())
        return Json::Value();
    Json::Value json(Json::objectValue);
    json["X"] = x_;
    json["Y"] = y_;
    json["Diameter"] = diameter_;
    json["SafetyMarginDiameter"] = safetyMarginDiameter_;
    json["Depth"] = depth_;
    json["SafetyMarginDepth"] = safetyMarginDepth_;
    json["Annotation"] = annotation_;
    return json;
}

bool DrillHole::HasPosition() const { return !std::isnan(x_) && !std::isnan(y_); }

void DrillHole::GetPosition(double& x, double& y) const {
    x = x_;
    y = y_;
}

void DrillHole::SetPosition(double x, double y) {
    x_ = x;
    y_ = y;
}

bool DrillHole::operator==(const DrillHole& other) const {
    return MarkerJson::SameCoordinate(x_, other.x_) && MarkerJson::SameCoordinate(y_, other.y_) &&
           diameter_ == other.diameter_ && depth_ == other.depth_ &&
           safetyMarginDiameter_ == other.safetyMarginDiameter_ &&
           safetyMarginDepth_ == other.safetyMarginDepth_ && annotation_ == other.annotation_;
}

} // namespace HDF
