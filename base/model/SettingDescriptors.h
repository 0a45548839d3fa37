#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ModelBase;
namespace HDF {
struct ScanUserSettings;
}
using HDF::ScanUserSettings;

// One stored setting of a scan: where the scan's user settings keep it, how
// it is held by the model and stored in the file, its default and range, the
// change type that writes it, and the model's getter and setter. The name is
// the model's operation without its "Set"; kd-tool's --set and the pages reach
// the setting by it.
//
// Held values travel as JSON values of one type per kind: a real (Number), a
// whole number (Integer, and the index of a Choice), a boolean (YesNo), the
// packed 0xRRGGBB (Colour) and a UTF-8 text (Text).
struct SettingDescriptor {
    enum class Kind { Number, Integer, YesNo, Choice, Colour, Text };
    // The document of the user settings that holds the value.
    enum class Place {
        Application,
        Information,
        DepthCalibration,
        AnnotationList,
        DrillholeList,
        DistanceList
    };
    // The stored form where it differs from the held one.
    enum class Form {
        AsHeld,
        // 100 minus the held percentage (transparency for the held opacity).
        Complement,
        // Held in single precision: stored as the shortest decimal that reads
        // back as the same float, so that 7.4 is stored as 7.4.
        Single,
        // A JSON text held, its parsed value stored.
        Parsed,
    };
    // What a stored value that is missing or of another type does.
    enum class Absent { Keeps, TakesDefault };
    // What a value outside the range does, at the reader and at every setter.
    enum class Outside { Clamped, Refused };

    const char* name;
    Place place;
    std::vector<const char*> path;
    Kind kind;
    std::int32_t changeType;
    double defaultValue;
    // Both ends infinite where the scan sets the range (the cursor).
    double minimum;
    double maximum;
    double step;
    int decimals;
    Form form;
    Absent absent;
    Outside outside;
    // Only image scans store it (the second direction's objects).
    bool imageOnly;
    // Choice rows: the stored key of an index and the index of a key.
    std::string (*key)(std::int32_t);
    std::optional<std::int32_t> (*fromKey)(const std::string&);
    Json::Value (*get)(const ModelBase&);
    void (*set)(ModelBase&, const Json::Value&);

    bool HasRange() const;
    // The value brought into range the row's one way; no value when refused.
    std::optional<double> Ranged(double value) const;
    // "minimum..maximum" as the shortest numbers.
    std::string RangeText() const;
    // The stored keys of a Choice in index order.
    std::vector<std::string> Keys() const;
};

// The rules of applying stored settings that are no single row's.
enum class SettingHook {
    // The permittivity the scan reader found (also in the oldest formats'
    // records), not the stored member alone.
    DocumentPermittivity,
    // A stored surface mask opens as the selective removal.
    SurfaceOpensSelective,
    // X and Y together, then the depth with the depth slice moved to it.
    Cursor,
    // The calibrated permittivity and the calibration markers' places.
    DepthCalibration,
    // The drill holes, annotations and distance markers drawn from the lists.
    Markers,
    // The 3D camera, read over the default one.
    Camera,
};

// The table of every stored setting, and the one reader and writer of the
// scan's user settings that iterate it.
class SettingDescriptors {
public:
    // Where applying a scan's settings stands: the model's processing part,
    // then its visualization part (each the base model's part first), so that
    // the permittivity is in force before the cursor's depth is placed.
    enum class Stage { BaseProcessing, Processing, BaseVisualization, Visualization };
    // One step of a stage: a row's value, or a hook in the row's place
    // (row null for hooks of no row).
    struct Step {
        const char* row;
        std::optional<SettingHook> hook;
    };
    // Runs the hooks that need the model's inner state (depth calibration,
    // camera) with the stored member they read (the depth-calibration record,
    // the camera; null when missing); the table runs the others itself.
    using HookRunner = std::function<void(SettingHook, const Json::Value& stored)>;

    static std::span<const SettingDescriptor> Rows();
    static const SettingDescriptor* Find(std::string_view name);
    // The row of a name the program itself uses; a missing one is a fault.
    static const SettingDescriptor& Row(std::string_view name);
    // Every row's name, joined with ", ".
    static std::string Names();
    static std::span<const Step> Order(Stage stage);

    // Writes the rows of one change type (All: every row, the camera first)
    // into the settings; types outside SurfaceThreshold..All write nothing.
    static void Write(const ModelBase& model, std::int32_t changeType, ScanUserSettings& settings);
    // Applies one stage's steps. Processing stages read the application
    // document only; settings is null there.
    static void Apply(Stage stage, ModelBase& model, const Json::Value& application,
                      const ScanUserSettings* settings, const HookRunner& hooks);

    // A held value set through the row: brought into range first, a refused
    // one logged through the model and left.
    static void Set(ModelBase& model, const SettingDescriptor& row, const Json::Value& held);
    // The held value of a text as a user gives it (a number with a point, a
    // choice's key or index, true/false/1/0, a colour text); a text that
    // fits nothing throws std::invalid_argument naming what would.
    static Json::Value Parse(const SettingDescriptor& row, const std::string& text);
    // The stored form of a held value, and the held value of a stored one
    // (null when it is missing or of another type).
    static Json::Value Stored(const SettingDescriptor& row, const Json::Value& held);
    static Json::Value Held(const SettingDescriptor& row, const Json::Value& stored);
    // The stored value at the row's place, null when there is none.
    static Json::Value Read(const SettingDescriptor& row, const ScanUserSettings& settings);
    // The held value the named row finds in the settings, null when it finds
    // none of its kind.
    static Json::Value HeldIn(std::string_view name, const ScanUserSettings& settings);
};

// Switching the automatic gain between standard and deep lifts or lowers the
// volume's values; the surface threshold follows so that the surface keeps its
// look.
int DeepRescaledThreshold(double threshold, bool deep);
