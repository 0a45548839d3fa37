#pragma once

#include <json/value.h>

#include <string>

namespace HDF {

// A note placed in the scan volume. Coordinates in mm; an annotation without a
// position (any of X, Y, Z NaN) never reaches a file.
class AnnotationItem {
public:
    AnnotationItem(double x, double y, double z);
    // Missing or null texts read as empty.
    static AnnotationItem FromJson(const Json::Value& json);
    // Null for an annotation without a position.
    Json::Value ToJson() const;

    bool HasPosition() const;
    void GetPosition(double& x, double& y, double& z) const;
    void SetPosition(double x, double y, double z);
    const std::string& GetAnnotation() const { return annotation_; }
    void SetAnnotation(const std::string& annotation) { annotation_ = annotation; }
    const std::string& GetUser() const { return user_; }
    void SetUser(const std::string& user) { user_ = user; }
    const std::string& GetCategory() const { return category_; }
    void SetCategory(const std::string& category) { category_ = category; }
    const std::string& GetDate() const { return date_; }
    void SetDate(const std::string& date) { date_ = date; }

    // Unset coordinates compare equal.
    bool operator==(const AnnotationItem& other) const;

private:
    double x_;
    double y_;
    double z_;
    std::string annotation_;
    std::string user_;
    std::string category_;
    std::string date_;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::AnnotationItem;
