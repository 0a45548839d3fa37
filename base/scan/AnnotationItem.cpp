#include "base/scan/AnnotationItem.h"

#include "base/scan/MarkerJson.h"

#include <cmath>

namespace HDF {

AnnotationItem::AnnotationItem(double x, double y, double z) : x_(x), y_(y), z_(z) {}

AnnotationItem AnnotationItem::FromJson(const Json::Value& json) {
    using MarkerJson::Coordinate;
    using MarkerJson::Member;
    AnnotationItem item(Coordinate(Member(json, "X")), Coordinate(Member(json, "Y")),
                        Coordinate(Member(json, "Z")));
    item.annotation_ = Member(json, "Annotation").asString();
    item.user_ = Member(json, "User").asString();
    item.category_ = Member(json, "Category").asString();
    item.date_ = Member(json, "Date").asString();
    return item;
}

Json::Value AnnotationItem::ToJson() const {
    if (!HasPosition())
        return Json::Value();
    Json::Value json(Json::objectValue);
    json["X"] = x_;
    json["Y"] = y_;
    json["Z"] = z_;
    json["Annotation"] = annotation_;
    json["User"] = user_;
    json["Category"] = category_;
    json["Date"] = date_;
    return json;
}

bool AnnotationItem::HasPosition() const { return !std::isnan(x_) && !std::isnan(y_) && !std::isnan(z_); }

void AnnotationItem::GetPosition(double& x, double& y, double& z) const {
    x = x_;
    y = y_;
    z = z_;
}

void AnnotationItem::SetPosition(double x, double y, double z) {
    x_ = x;
    y_ = y;
    z_ = z;
}

bool AnnotationItem::operator==(const AnnotationItem& other) const {
    using MarkerJson::SameCoordinate;
    return SameCoordinate(x_, other.x_) && SameCoordinate(y_, other.y_) && SameCoordinate(z_, other.z_) &&
           annotation_ == other.annotation_ && user_ == other.user_ && category_ == other.category_ &&
           date_ == other.date_;
}

} // namespace HDF
