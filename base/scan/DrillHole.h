#pragma once

#include <json/value.h>

#include <string>

namespace HDF {

// A planned drill hole on the scan surface. Lengths in mm; a hole without a
// position (X or Y NaN) is a free item the document model keeps for reuse and
// never reaches a file.
class DrillHole {
public:
    DrillHole(double x, double y);
    // Members that are missing or null read as unset; a text where a size is
    // expected raises the JSON library's conversion error.
    static DrillHole FromJson(const Json::Value& json);
    // Null for a hole without a position.
    Json::Value ToJson() const;

    bool HasPosition() const;
    void GetPosition(double& x, double& y) const;
    void SetPosition(double x, double y);
    const std::string& GetAnnotation() const { return annotation_; }
    void SetAnnotation(const std::string& annotation) { annotation_ = annotation; }
    double GetDiameter() const { return diameter_; }
    void SetDiameter(double diameter) { diameter_ = diameter; }
    double GetDepth() const { return depth_; }
    void SetDepth(double depth) { depth_ = depth; }
    double GetSafetyMarginDiameter() const { return safetyMarginDiameter_; }
    void SetSafetyMarginDiameter(double margin) { safetyMarginDiameter_ = margin; }
    double GetSafetyMarginDepth() const { return safetyMarginDepth_; }
    void SetSafetyMarginDepth(double margin) { safetyMarginDepth_ = margin; }

    // Unset coordinates compare equal.
    bool operator==(const DrillHole& other) const;

private:
    double x_;
    double y_;
    double diameter_ = 0.0;
    double depth_ = 0.0;
    double safetyMarginDiameter_ = 0.0;
    double safetyMarginDepth_ = 0.0;
    std::string annotation_;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::DrillHole;
