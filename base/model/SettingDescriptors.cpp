/*
 * Ties the model's user settings to their stored JSON through one table, whose rows carry a name,
 * place, range, getter and setter. A value has two forms: held, as the getter returns and the
 * setter takes it, and stored, as the document spells it. Writing runs getter, Stored, then the
 * document; applying walks a stage's steps and runs Read, Held, the range check, then the setter.
 * A step with a hook leaves that path for work one row cannot do alone. Typed text goes through
 * Parse to a held value and then through Set. A null from Held means nothing usable was stored,
 * and ApplyRow decides what follows.
 */
#include "base/model/SettingDescriptors.h"

#include "base/model/Model.h"
#include "base/model/SettingsKeys.h"
#include "base/scan/Scan.h"
#include "base/scan/ScanUserSettings.h"
#include "base/vis/CameraState.h"
#include "base/vis/ChainInput.h"
#include "common/JsonText.h"

#include <vtkRenderer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
using D = SettingDescriptor;
using M = ModelBase;
using K = D::Kind;
using P = D::Place;
using F = D::Form;
using A = D::Absent;
using O = D::Outside;
// An infinite bound makes HasRange false, and Ranged then lets values on that side through.
constexpr double Unbounded = std::numeric_limits<double>::infinity();
// NaN marks a row without a default. It must not reach HeldOfKind, where a cast of NaN to an
// integer is undefined, so a row that takes a default has to get a real one from Takes.
constexpr double NoDefault = std::numeric_limits<double>::quiet_NaN();

// Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7: (255, 128, 0) becomes 0xff8000.
// Alpha is dropped.
Json::Value Packed(const wxColour& colour) {
    return Json::UInt((colour.Red() << 16) | (colour.Green() << 8) | colour.Blue());
}

// The inverse of Packed. The masks cut off whatever stands above the low 24 bits.
wxColour Unpacked(const Json::Value& value) {
    const Json::UInt rgb = value.asUInt();
    return wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// A row of each kind with what every row of that kind shares; Rows() fills in
// the rest.
D Number(const char* name, std::vector<const char*> path, std::int32_t type, double fallback, double low,
         double high, double step, int decimals, Json::Value (*get)(const M&),
         void (*set)(M&, const Json::Value&)) {
    // The initializers are positional, so they must follow the order of SettingDescriptor's
    // members; a new member there means a change in all five row functions and in the two text
    // rows of the table.
    return {name,     P::Application, std::move(path), K::Number,  type,  fallback, low,     high, step,
            decimals, F::AsHeld,      A::Keeps,        O::Clamped, false, nullptr,  nullptr, get,  set};
}

// Whole numbers move in steps of 1 with no decimals. An outside value is clamped unless the row is
// changed to refuse it, as TimeZero is.
D Integer(const char* name, std::vector<const char*> path, std::int32_t type, double fallback, double low,
          double high, Json::Value (*get)(const M&), void (*set)(M&, const Json::Value&)) {
    return {name, P::Application, std::move(path), K::Integer, type,  fallback, low,     high, 1,
            0,    F::AsHeld,      A::Keeps,        O::Clamped, false, nullptr,  nullptr, get,  set};
}

// The bounds 0 and 1 describe the row to its readers; SetRanged does not check them, since a held
// value of this kind is a boolean.
D YesNo(const char* name, std::vector<const char*> path, std::int32_t type, Json::Value (*get)(const M&),
        void (*set)(M&, const Json::Value&)) {
    return {name, P::Application, std::move(path), K::YesNo,   type,  NoDefault, 0,       1,   1,
            0,    F::AsHeld,      A::Keeps,        O::Clamped, false, nullptr,   nullptr, get, set};
}

// The held value is an index and the stored one its key text, translated by the two functions. The
// upper bound is open because the key function, not the range, tells which indexes exist.
D Choice(const char* name, std::vector<const char*> path, std::int32_t type, std::string (*key)(std::int32_t),
         std::optional<std::int32_t> (*fromKey)(const std::string&), Json::Value (*get)(const M&),
         void (*set)(M&, const Json::Value&)) {
    return {name, P::Application, std::move(path), K::Choice,  type,  NoDefault, 0,       Unbounded, 1,
            0,    F::AsHeld,      A::Keeps,        O::Refused, false, key,       fromKey, get,       set};
}

// The path is relative to the document that place selects. For the marker lists it is empty,
// because their colour is a plain text outside any JSON document.
D Colour(const char* name, P place, std::vector<const char*> path, Json::Value (*get)(const M&),
         void (*set)(M&, const Json::Value&)) {
    return {name, place,     std::move(path), K::Colour,  M::Colors, NoDefault, 0,       0xffffff, 1,
            0,    F::AsHeld, A::Keeps,        O::Refused, false,     nullptr,   nullptr, get,      set};
}

// Turns a row that keeps the model's value when nothing is stored into one that is reset to
// fallback. Without this, a scan that stores nothing would show the value left by the scan before
// it.
D Takes(D row, double fallback) {
    row.absent = A::TakesDefault;
    row.defaultValue = fallback;
    return row;
}

// Both Write and Apply pass such a row over for quick scans, so the model and the settings keep
// what they had.
D ImageOnly(D row) {
    row.imageOnly = true;
    return row;
}

// The lambdas capture nothing and so convert to the plain function pointers a row holds. The
// spelled-out return type turns numbers, booleans and strings into a Json::Value alike.
#define KD_GET(expression) [](const M& m) -> Json::Value { return expression; }
#define KD_SET(statement) [](M& m, const Json::Value& v) { statement; }
// Paths passed to this macro and the next need the V(...) around them: the preprocessor splits
// arguments at commas inside bare braces, but not at those inside parentheses.
#define KD_COLOUR(name, place, path, getter, setter)                                                         \
    Colour(name, place, path, KD_GET(Packed(m.getter())), KD_SET(m.setter(Unpacked(v))))
#define KD_VISIBLE(name, path, getter, setter)                                                               \
    YesNo(name, path, M::Visibility, KD_GET(m.getter()), KD_SET(m.setter(v.asBool())))

// In the order All writes them.
const std::vector<D>& Table() {
    // Built once, on the first call, and constant from then on. Rows, Find and Row hand out views,
    // pointers and references into this vector, which stay valid because it is not resized.
    static const std::vector<D> rows = [] {
        using V = std::vector<const char*>;
        D permittivity =
            Number("Permittivity", {"Processing", "Permittivity"}, M::Permittivity,
                   ProcessingSettings::DefaultPermittivity, ChainInput::MinPermittivity,
                   ChainInput::MaxPermittivity, 0.1, 1, KD_GET(static_cast<double>(m.GetPermittivity())),
                   KD_SET(m.SetPermittivity(static_cast<float>(v.asDouble()))));
        // The model holds a float, so Stored writes its shortest decimal instead of the digits
        // that widening to double would add.
        permittivity.form = F::Single;
        D timeZero = Integer("TimeZero", {"Processing", "TimeZero"}, M::TimeZero, 0, 0, 255,
                             KD_GET(m.GetTimeZero()), KD_SET(m.SetTimeZero(v.asInt())));
        // A stored sample index outside one byte would wrap to another one.
        timeZero.outside = O::Refused;
        // The model holds opacity and the document transparency: an opacity of 80 is stored as 20.
        // The default and the bounds here are in the held form, as opacity.
        D opacity = Integer("CrossSectionOpacity", {"Visualization", "CrossSections", "Transparency"},
                            M::Transparency, 80, 0, 100, KD_GET(m.GetCrossSectionOpacity()),
                            KD_SET(m.SetCrossSectionOpacity(v.asInt())));
        opacity.form = F::Complement;
        // Lives in the information document rather than the application one. None of the step
        // lists names this row, so Apply leaves the comment alone, while Write stores it.
        D comment{"Comment",
                  P::Information,
                  {"Comment"},
                  K::Text,
                  M::Comment,
                  NoDefault,
                  0,
                  0,
                  0,
                  0,
                  F::AsHeld,
                  A::Keeps,
                  O::Clamped,
                  false,
                  nullptr,
                  nullptr,
                  KD_GET(m.GetComment()),
                  KD_SET(m.SetComment(v.asString()))};
        // A missing member counts as none, which clears the layers.
        D overlays{"Overlays",
                   P::Application,
                   {"Processing", "Overlays"},
                   K::Text,
                   M::Overlays,
                   NoDefault,
                   0,
                   0,
                   0,
                   0,
                   F::Parsed,
                   A::Keeps,
                   O::Clamped,
                   false,
                   nullptr,
                   nullptr,
                   KD_GET(m.GetOverlays()),
                   KD_SET(m.SetOverlays(v.asString()))};
        const P app = P::Application;
        return std::vector<D>{
            permittivity,
            timeZero,
            Choice("MigrationAlgorithm", {"Processing", "MigrationAlgorithm"}, M::MigrationAlgorithm,
                   MigrationAlgorithmKey, MigrationAlgorithmFromKey, KD_GET(m.GetMigrationAlgorithm()),
                   KD_SET(m.SetMigrationAlgorithm(v.asInt()))),
            Choice("BgRemovalMode", {"Processing", "BgRemovalMode"}, M::BgRemovalMode, BgRemovalModeKey,
                   BgRemovalModeFromKey, KD_GET(m.GetBgRemovalMode()), KD_SET(m.SetBgRemovalMode(v.asInt()))),
            Choice("AutoGainMode", {"Processing", "AutoGainMode"}, M::AutoGainMode, AutoGainModeKey,
                   AutoGainModeFromKey, KD_GET(m.GetAutoGainMode()), KD_SET(m.SetAutoGainMode(v.asInt()))),
            YesNo("ObjectSmoothing", {"Processing", "ObjectSmoothing"}, M::ObjectSmoothing,
                  KD_GET(m.GetObjectSmoothing()), KD_SET(m.SetObjectSmoothing(v.asBool()))),
            Takes(Integer("SurfaceThreshold", {"Visualization", "3D", "SurfaceThreshold"},
                          M::SurfaceThreshold, 55, 0, 100, KD_GET(m.GetSurfaceThreshold()),
                          KD_SET(m.SetSurfaceThreshold(v.asInt()))),
                  55),
            KD_VISIBLE("SurfaceXVisible", V({"Visualization", "3D", "SurfaceX", "Visible"}),
                       IsSurfaceXVisible, SetSurfaceXVisible),
            KD_VISIBLE("OutlineXVisible", V({"Visualization", "3D", "OutlineX", "Visible"}),
                       IsOutlineXVisible, SetOutlineXVisible),
            ImageOnly(KD_VISIBLE("SurfaceYVisible", V({"Visualization", "3D", "SurfaceY", "Visible"}),
                                 IsSurfaceYVisible, SetSurfaceYVisible)),
            ImageOnly(KD_VISIBLE("OutlineYVisible", V({"Visualization", "3D", "OutlineY", "Visible"}),
                                 IsOutlineYVisible, SetOutlineYVisible)),
            KD_VISIBLE("StartPointVisible", V({"Visualization", "3D", "StartPoint", "Visible"}),
                       IsStartPointVisible, SetStartPointVisible),
            Takes(KD_VISIBLE("GridVisible", V({"Visualization", "Common", "Grid", "Visible"}), IsGridVisible,
                             SetGridVisible),
                  1),
            KD_VISIBLE("CrossSectionXVisible", V({"Visualization", "CrossSections", "X", "Visible"}),
                       IsCrossSectionXVisible, SetCrossSectionXVisible),
            KD_VISIBLE("CrossSectionYVisible", V({"Visualization", "CrossSections", "Y", "Visible"}),
                       IsCrossSectionYVisible, SetCrossSectionYVisible),
            KD_VISIBLE("CrossSectionZVisible", V({"Visualization", "CrossSections", "Z", "Visible"}),
                       IsCrossSectionZVisible, SetCrossSectionZVisible),
            KD_COLOUR("SurfaceXColor", app, V({"Visualization", "3D", "SurfaceX", "Color"}), GetSurfaceXColor,
                      SetSurfaceXColor),
            KD_COLOUR("OutlineXColor", app, V({"Visualization", "3D", "OutlineX", "Color"}), GetOutlineXColor,
                      SetOutlineXColor),
            ImageOnly(KD_COLOUR("SurfaceYColor", app, V({"Visualization", "3D", "SurfaceY", "Color"}),
                                GetSurfaceYColor, SetSurfaceYColor)),
            ImageOnly(KD_COLOUR("OutlineYColor", app, V({"Visualization", "3D", "OutlineY", "Color"}),
                                GetOutlineYColor, SetOutlineYColor)),
            KD_COLOUR("StartPointColor", app, V({"Visualization", "3D", "StartPoint", "Color"}),
                      GetStartPointColor, SetStartPointColor),
            // The device stores a black background. A scan that stores none (a
            // quick scan, a generated one) opens on the same black rather than
            // on whatever the view started with: the rulers switch to white
            // with it, where on a white window their light grey would vanish.
            Takes(KD_COLOUR("BackgroundColor", app, V({"Visualization", "3D", "BackgroundColor"}),
                            GetBackgroundColor, SetBackgroundColor),
                  0x000000),
            KD_COLOUR("GridColor", app, V({"Visualization", "Common", "Grid", "Color"}), GetGridColor,
                      SetGridColor),
            KD_COLOUR("CursorColor", app, V({"Visualization", "Cursor", "Color"}), GetCursorColor,
                      SetCursorColor),
            KD_COLOUR("UncoveredAreaColor", app, V({"Visualization", "UncoveredArea", "Color"}),
                      GetUncoveredAreaColor, SetUncoveredAreaColor),
            KD_COLOUR("AmbiguousAreaColor", app, V({"Visualization", "AmbiguousArea", "Color"}),
                      GetAmbiguousAreaColor, SetAmbiguousAreaColor),
            KD_COLOUR("DepthMarkerColor", P::DepthCalibration, V({"Color"}), GetDepthMarkerColor,
                      SetDepthMarkerColor),
            KD_COLOUR("AnnotationMarkersColor", P::AnnotationList, V(), GetAnnotationMarkersColor,
                      SetAnnotationMarkersColor),
            KD_COLOUR("DrillholeMarkersColor", P::DrillholeList, V(), GetDrillholeMarkersColor,
                      SetDrillholeMarkersColor),
            KD_COLOUR("QsrMarkersColor", P::DistanceList, V(), GetQsrMarkersColor, SetQsrMarkersColor),
            opacity,
            Takes(Choice("CrossSectionData", {"Visualization", "CrossSections", "Data"}, M::CrossSectionData,
                         CrossSectionDataKey, CrossSectionDataFromKey, KD_GET(m.GetCrossSectionData()),
                         KD_SET(m.SetCrossSectionData(v.asInt(), false))),
                  0),
            Takes(Choice("ColorScheme", {"Visualization", "CrossSections", "ColorScheme"}, M::ColorScheme,
                         ColorSchemeKey, ColorSchemeFromKey, KD_GET(m.GetColorScheme()),
                         KD_SET(m.SetColorScheme(v.asInt()))),
                  0),
            // The lookup table keeps 101 minus the contrast within 1..100.
            Takes(Integer("CrossSectionContrast", {"Visualization", "CrossSections", "Contrast"}, M::Contrast,
                          40, 1, 100, KD_GET(m.GetCrossSectionContrast()),
                          KD_SET(m.SetCrossSectionContrast(v.asInt()))),
                  40),
            Choice("SumUpType", {"Visualization", "CrossSections", "Z", "SumUpType"}, M::SumUpType,
                   SumUpTypeKey, SumUpTypeFromKey, KD_GET(m.GetSumUpType()),
                   KD_SET(m.SetSumUpType(v.asInt()))),
            Takes(Number("SumUpThickness", {"Visualization", "CrossSections", "Z", "SumUpThickness"},
                         M::SumUpThickness, 0, 0, 1000, 5, 0, KD_GET(m.GetSumUpThickness()),
                         KD_SET(m.SetSumUpThickness(v.asDouble()))),
                  0),
            // The scan sets the cursor's range; the model's setters clamp.
            Takes(Number("CursorX", {"Visualization", "Cursor", "X"}, M::CursorPosition, 0, -Unbounded,
                         Unbounded, 1, 0, KD_GET(m.GetCursorX()), KD_SET(m.SetCursorX(v.asDouble()))),
                  0),
            Takes(Number("CursorY", {"Visualization", "Cursor", "Y"}, M::CursorPosition, 0, -Unbounded,
                         Unbounded, 1, 0, KD_GET(m.GetCursorY()), KD_SET(m.SetCursorY(v.asDouble()))),
                  0),
            Takes(Number("CursorZ", {"Visualization", "Cursor", "Z"}, M::CursorPosition, 0, -Unbounded,
                         Unbounded, 1, 0, KD_GET(m.GetCursorZ()), KD_SET(m.SetCursorZ(v.asDouble()))),
                  0),
            comment,
            overlays,
        };
    }();
    return rows;
}
#undef KD_VISIBLE
#undef KD_COLOUR
#undef KD_SET
#undef KD_GET

// Written with All only, read over the default camera.
const std::vector<const char*> CameraPath{"Visualization", "3D", "Camera"};

using Stage = SettingDescriptors::Stage;
using Step = SettingDescriptors::Step;
using H = SettingHook;

// Processing before visualization, the permittivity before the cursor.
const Step BaseProcessingSteps[] = {{"Permittivity", H::DocumentPermittivity}, {"AutoGainMode", {}}};
// Where a step has both a name and a hook, Apply runs the hook alone; the name just tells which
// row the hook deals with.
const Step ProcessingSteps[] = {{"TimeZero", {}},
                                {"BgRemovalMode", H::SurfaceOpensSelective},
                                {"MigrationAlgorithm", {}},
                                {"ObjectSmoothing", {}},
                                {"Overlays", {}}};
// Steps without a name stand for several rows or for data that has no row. The cursor hook covers
// CursorX, CursorY and CursorZ, so those rows are not listed as steps of their own.
const Step BaseVisualizationSteps[] = {{"SurfaceThreshold", {}},     {"GridVisible", {}},
                                       {"ColorScheme", {}},          {"CrossSectionData", {}},
                                       {"CrossSectionContrast", {}}, {nullptr, H::Cursor},
                                       {"SumUpThickness", {}},       {nullptr, H::DepthCalibration},
                                       {nullptr, H::Markers}};
// Image-only rows stay in the list and are skipped by Apply for quick scans. The marker colours
// come from places outside the application document and are skipped when Apply gets no settings.
const Step VisualizationSteps[] = {
    {"SurfaceXVisible", {}},      {"OutlineXVisible", {}},        {"SurfaceYVisible", {}},
    {"OutlineYVisible", {}},      {"StartPointVisible", {}},      {"CrossSectionXVisible", {}},
    {"CrossSectionYVisible", {}}, {"CrossSectionZVisible", {}},   {"SurfaceXColor", {}},
    {"OutlineXColor", {}},        {"SurfaceYColor", {}},          {"OutlineYColor", {}},
    {"StartPointColor", {}},      {"BackgroundColor", {}},        {"GridColor", {}},
    {"CursorColor", {}},          {"UncoveredAreaColor", {}},     {"AmbiguousAreaColor", {}},
    {"DepthMarkerColor", {}},     {"AnnotationMarkersColor", {}}, {"DrillholeMarkersColor", {}},
    {"QsrMarkersColor", {}},      {"CrossSectionOpacity", {}},    {"SumUpType", {}},
    {nullptr, H::Camera}};

// The JSON document of the row's place, or null for the lists' colour texts;
// const or not as the settings are.
template <typename Settings>
auto JsonPlace(const D& row, Settings& settings) -> decltype(&settings.application) {
    // The three list places fall to the default and give null, which tells Read and Write to ask
    // ListColour instead.
    switch (row.place) {
    case P::Application:
        return &settings.application;
    case P::Information:
        return &settings.information;
    case P::DepthCalibration:
        return &settings.markers.depthCalibration;
    default:
        return nullptr;
    }
}

template <typename Settings>
auto ListColour(const D& row, Settings& settings) -> decltype(&settings.markers.annotations.color) {
    // The counterpart of JsonPlace: a place with a JSON document gives null here, so a row
    // resolves through exactly one of the two functions.
    switch (row.place) {
    case P::AnnotationList:
        return &settings.markers.annotations.color;
    case P::DrillholeList:
        return &settings.markers.drillholes.color;
    case P::DistanceList:
        return &settings.markers.distances.color;
    default:
        return nullptr;
    }
}

// Looks a member up without creating anything. A gap on the way gives a shared null value, so
// callers cannot tell a missing member from a stored null. The result refers into root and must
// not outlive it; an empty path gives root itself.
const Json::Value& Find(const Json::Value& root, const std::vector<const char*>& path) {
    static const Json::Value missing;
    const Json::Value* current = &root;
    for (const char* key : path) {
        // The lookup by key is meant for objects, so a number or text in the middle of the path
        // has to end the search here.
        if (!current->isObject())
            return missing;
        current = current->find(key, key + std::char_traits<char>::length(key));
        if (current == nullptr)
            return missing;
    }
    return *current;
}

// The member at the path, objects made on the way; a member that is no
// object is replaced by one.
Json::Value& At(Json::Value& root, const std::vector<const char*>& path) {
    Json::Value* current = &root;
    for (const char* key : path) {
        // The index operator below creates a missing member as null, and the next pass turns that
        // null into an object. For Processing, TimeZero on an empty document this makes the object
        // Processing and leaves TimeZero null for the caller to assign.
        if (!current->isObject())
            *current = Json::Value(Json::objectValue);
        current = &(*current)[key];
    }
    return *current;
}

// Integers, unsigned integers and booleans; reals are not integral here.
std::optional<double> Integral(const Json::Value& value) {
    // A stored true reads as 1 in a whole-number row.
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.type() == Json::intValue)
        return static_cast<double>(value.asInt64());
    if (value.type() == Json::uintValue)
        return static_cast<double>(value.asUInt64());
    // A real counts as no value even when it is whole: a stored 55.0 is treated like a missing
    // member.
    return std::nullopt;
}

// The shortest decimal that reads back as the same float, as a double.
double ShortestOf(float value) {
    // Infinities and NaN have no decimal digits to shorten and come back unchanged.
    if (!std::isfinite(value))
        return value;
    char text[32];
    // The float overload of to_chars picks the digits. 6.1f widened directly would be
    // 6.0999999046..., whereas the text is 6.1 and reads back as the double 6.1.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = value;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

// Gives a number the JSON type the row's setter reads. The integer casts cut fractions toward
// zero, so the value has to fit the target type before it comes here.
Json::Value HeldOfKind(const D& row, double value) {
    switch (row.kind) {
    case K::Integer:
    case K::Choice:
        return static_cast<Json::Int>(value);
    case K::YesNo:
        return value != 0;
    case K::Colour:
        return static_cast<Json::UInt>(value);
    default:
        return value;
    }
}

// Brought into range, the row's setter called; a refusal is logged with the
// source's word in front.
void SetRanged(M& model, const D& row, Json::Value held, const char* source) {
    // Other kinds go straight to the setter. A stored contrast of 0 is raised to 1 without a
    // message, while a TimeZero of 300 is refused, logs "Stored TimeZero 300 is outside 0..255 and
    // is ignored" and leaves the model as it was.
    if (row.kind == K::Number || row.kind == K::Integer) {
        const double value = held.asDouble();
        const auto ranged = row.Ranged(value);
        if (!ranged) {
            char text[32];
            model.Log(std::string(source) + row.name + " " +
                      std::string(text, std::to_chars(text, text + sizeof text, value).ptr) + " is outside " +
                      row.RangeText() + " and is ignored");
            return;
        }
        // Ranged works in doubles, so a whole number has to be turned back into a JSON integer for
        // the setter.
        held = HeldOfKind(row, *ranged);
    }
    row.set(model, held);
}

// Decides between the stored value, the default and the model's present value. Held has already
// reduced unusable input to null, so the original stored value is looked at again to tell a wrong
// text from a missing member.
void ApplyRow(M& model, const D& row, const Json::Value& stored) {
    Json::Value held = SettingDescriptors::Held(row, stored);
    if (held.isNull()) {
        // A text that names nothing keeps the current value.
        if (stored.isString() && row.kind == K::Colour) {
            model.Log("Stored colour '" + stored.asString() + "' is not a colour and is ignored");
            return;
        }
        // This and the colour case stand before the check of the absent rule, so an unknown key
        // does not reset a row that takes a default: a ColorScheme text without a match keeps the
        // current scheme instead of going to 0.
        if (stored.isString() && row.kind == K::Choice)
            return;
        if (row.absent == A::Keeps)
            return;
        // The default takes the same way through SetRanged as a stored value would.
        held = HeldOfKind(row, row.defaultValue);
    }
    SetRanged(model, row, held, "Stored ");
}

// The hooks read the application argument even when settings are given, whereas plain rows then
// read from settings. A caller passing both should pass the settings' own application document, or
// the two kinds of step would see different data.
void RunHook(H hook, M& model, const Json::Value& application, const ScanUserSettings* settings,
             const SettingDescriptors::HookRunner& hooks) {
    switch (hook) {
    case H::DocumentPermittivity:
        // Straight to the setter: a missing one reads as 0, which the setter
        // takes as unusable and replaces with the default, where the range
        // would raise it to the lowest permittivity.
        if (const auto scan = model.GetCurrentScan())
            SettingDescriptors::Row("Permittivity").set(model, static_cast<double>(scan->permittivity));
        return;
    case H::SurfaceOpensSelective: {
        const D& row = SettingDescriptors::Row("BgRemovalMode");
        Json::Value stored = Find(application, row.path);
        // Replaces the key of index 4 with that of index 0 in a local copy and then applies the
        // row as usual. The stored document is not changed, and other keys or a missing one pass
        // through as they are.
        if (stored.isString() && stored.asString() == BgRemovalModeKey(4))
            stored = BgRemovalModeKey(0);
        ApplyRow(model, row, stored);
        return;
    }
    case H::Cursor: {
        double xyz[3];
        const char* const names[] = {"CursorX", "CursorY", "CursorZ"};
        for (int i = 0; i < 3; ++i) {
            const D& row = SettingDescriptors::Row(names[i]);
            const Json::Value held = SettingDescriptors::Held(row, Find(application, row.path));
            // A missing or non-numeric coordinate becomes the row's default, 0. The row setters
            // are bypassed so that X and Y reach the model in one call.
            xyz[i] = held.isNull() ? row.defaultValue : held.asDouble();
        }
        model.SetCursorXY(xyz[0], xyz[1]);
        model.SetCursorZ(xyz[2]);
        model.MoveCrossSectionZ(xyz[2]);
        return;
    }
    case H::Markers:
        // The lists exist in the settings alone. With just an application document the markers on
        // show stay untouched.
        if (settings == nullptr)
            return;
        model.SetQsrMarkersVisible(!settings->markers.distances.items.empty());
        // The markers follow the lists being applied: a stored scan, a
        // snapshot or a revert draws its own drill holes and annotations,
        // each once.
        model.RebuildDrillholeMarkers(*settings);
        model.RebuildAnnotationMarkers(*settings, true);
        model.UpdateDistanceMarkers(*settings);
        return;
    // The model has no setter for this here, so the stored calibration goes to the caller's
    // runner, and without settings the runner is not called.
    case H::DepthCalibration:
        if (settings != nullptr)
            hooks(hook, settings->markers.depthCalibration);
        return;
    case H::Camera:
        // The runner is called even when no camera is stored and then gets a null value, so it has
        // to handle that case.
        hooks(hook, ::Find(application, CameraPath));
        return;
    }
}
} // namespace

// One open end is enough to have no range: the cursor rows are open on both sides, the choices
// above.
bool SettingDescriptor::HasRange() const { return std::isfinite(minimum) && std::isfinite(maximum); }

// Both bounds belong to the range, so 0 and 255 pass for TimeZero. NaN is not treated as outside
// and comes back unchanged.
std::optional<double> SettingDescriptor::Ranged(double value) const {
    if (std::isnan(value) || (value >= minimum && value <= maximum))
        return value;
    // An empty result tells the caller to drop the value, which SetRanged does with a log line.
    if (outside == Outside::Refused)
        return std::nullopt;
    return std::clamp(value, minimum, maximum);
}

// Uses the shortest digits, giving texts such as 0..255; an open row reads -inf..inf.
std::string SettingDescriptor::RangeText() const {
    auto number = [](double v) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    return number(minimum) + ".." + number(maximum);
}

// Empty for rows without a key function. The loop goes past gaps instead of stopping at the first
// empty key, but it ends at index 15, so a choice with a higher index needs a larger bound to be
// listed.
std::vector<std::string> SettingDescriptor::Keys() const {
    std::vector<std::string> keys;
    if (key == nullptr)
        return keys;
    // The background removal leaves a gap of one index without a key.
    for (std::int32_t i = 0; i < 16; ++i)
        if (const std::string text = key(i); !text.empty())
            keys.push_back(text);
    return keys;
}

std::span<const SettingDescriptor> SettingDescriptors::Rows() { return Table(); }

// The name must match exactly, including case. Null means no such row, for callers that handle
// names they did not write themselves.
const SettingDescriptor* SettingDescriptors::Find(std::string_view name) {
    for (const SettingDescriptor& row : Table())
        if (name == row.name)
            return &row;
    return nullptr;
}

// For names written in the code, such as those of the steps and hooks. A misspelled step therefore
// throws when Apply reaches it, not at start-up.
const SettingDescriptor& SettingDescriptors::Row(std::string_view name) {
    if (const SettingDescriptor* row = Find(name))
        return *row;
    throw std::logic_error("no stored setting " + std::string(name));
}

std::string SettingDescriptors::Names() {
    std::string names;
    for (const SettingDescriptor& row : Table())
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

// The spans view constant arrays. A value outside the four stages gives an empty span, and Apply
// then does nothing.
std::span<const SettingDescriptors::Step> SettingDescriptors::Order(Stage stage) {
    switch (stage) {
    case Stage::BaseProcessing:
        return BaseProcessingSteps;
    case Stage::Processing:
        return ProcessingSteps;
    case Stage::BaseVisualization:
        return BaseVisualizationSteps;
    case Stage::Visualization:
        return VisualizationSteps;
    }
    return {};
}

// Translates from held to stored; Held goes the other way, and a change to the form of a kind has
// to be made in both. No range is checked, since the value comes from the model.
Json::Value SettingDescriptors::Stored(const SettingDescriptor& row, const Json::Value& held) {
    switch (row.kind) {
    case K::Number:
        return row.form == F::Single ? Json::Value(ShortestOf(static_cast<float>(held.asDouble())))
                                     : Json::Value(held.asDouble());
    case K::Integer:
        return row.form == F::Complement ? 100 - held.asInt() : held.asInt();
    case K::YesNo:
        return held.asBool();
    case K::Choice:
        return row.key(held.asInt());
    case K::Colour:
        return ColourToString(Unpacked(held));
    case K::Text:
        // The overlays are held as text but stored as real JSON, so that they nest in the document
        // instead of appearing as a quoted string.
        return row.form == F::Parsed ? ParseJsonText(held.asString()) : Json::Value(held.asString());
    }
    return {};
}

// Accepts just the JSON types a kind can use and returns null for the rest. It neither applies
// defaults nor checks the row's range; ApplyRow and SetRanged do that afterwards.
Json::Value SettingDescriptors::Held(const SettingDescriptor& row, const Json::Value& stored) {
    switch (row.kind) {
    case K::Number:
        if (stored.isNumeric() || stored.isBool())
            return stored.asDouble();
        return {};
    case K::Integer: {
        const auto value = Integral(stored);
        if (!value)
            return {};
        // Clamped before the conversion: a stored 2^40 must not wrap.
        const double bounded = std::clamp(*value, -1e9, 1e9);
        // The complement is taken after the bounding and still fits 32 bits, the extreme being 100
        // + 1e9. A stored transparency of 20 becomes an opacity of 80, and one of 150 becomes -50,
        // which SetRanged raises to 0.
        return static_cast<Json::Int>(row.form == F::Complement ? 100 - bounded : bounded);
    }
    case K::YesNo:
        // Numbers and texts do not count as booleans in a document, unlike in Parse, where 1 and 0
        // are taken.
        return stored.isBool() ? Json::Value(stored.asBool()) : Json::Value();
    case K::Choice:
        if (const auto index = stored.isString() ? row.fromKey(stored.asString()) : std::nullopt)
            return *index;
        return {};
    case K::Colour:
        if (const auto colour = stored.isString() ? ColourFromString(stored.asString()) : std::nullopt)
            return Packed(*colour);
        return {};
    case K::Text:
        // A null is turned into text too, so the result is not null and ApplyRow passes it to the
        // setter instead of keeping the old layers. An object, a number or a string gives null and
        // keeps them.
        if (row.form == F::Parsed)
            return stored.isArray() || stored.isNull() ? Json::Value(ToStyledJson(stored)) : Json::Value();
        return stored.isString() ? Json::Value(stored.asString()) : Json::Value();
    }
    return {};
}

Json::Value SettingDescriptors::Read(const SettingDescriptor& row, const ScanUserSettings& settings) {
    // The global qualifier is needed because the member Find, which searches rows by name, hides
    // the one that follows a path.
    if (const Json::Value* root = JsonPlace(row, settings))
        return ::Find(*root, row.path);
    const std::string* text = ListColour(row, settings);
    // An empty text counts as no colour stored, so the row's absent rule applies and no message
    // about a bad colour is logged.
    return text == nullptr || text->empty() ? Json::Value() : Json::Value(*text);
}

// Null when nothing usable is stored: neither the row's default nor its range is applied, so the
// result can differ from what the model would show. An unknown name throws.
Json::Value SettingDescriptors::HeldIn(std::string_view name, const ScanUserSettings& settings) {
    const SettingDescriptor& row = Row(name);
    return Held(row, Read(row, settings));
}

void SettingDescriptors::Write(const ModelBase& model, std::int32_t changeType, ScanUserSettings& settings) {
    // The comparison relies on the order of the change types: those below SurfaceThreshold or
    // above All leave the settings untouched.
    if (changeType < M::SurfaceThreshold || changeType > M::All)
        return;
    if (changeType == M::All) {
        CameraState state;
        state.ReadFrom(model.GetRenderer3D()->GetActiveCamera());
        At(settings.application, CameraPath) = state.ToJson();
    }
    const bool imageScan = !model.IsQuickScan();
    for (const SettingDescriptor& row : Table()) {
        // Rows share change types, so one cursor move writes CursorX, CursorY and CursorZ, and one
        // colour change writes every colour row that fits the scan.
        if ((changeType != M::All && changeType != row.changeType) || (row.imageOnly && !imageScan))
            continue;
        const Json::Value stored = Stored(row, row.get(model));
        // At creates the missing objects on the way to the member. The list colours have no
        // document, so their text is assigned directly.
        if (Json::Value* root = JsonPlace(row, settings))
            At(*root, row.path) = stored;
        else if (std::string* text = ListColour(row, settings))
            *text = stored.asString();
    }
}

void SettingDescriptors::Apply(Stage stage, ModelBase& model, const Json::Value& application,
                               const ScanUserSettings* settings, const HookRunner& hooks) {
    const bool imageScan = !model.IsQuickScan();
    for (const Step& step : Order(stage)) {
        // The hook is tested first because a step with one may have a null name, which must not
        // reach Row.
        if (step.hook) {
            RunHook(*step.hook, model, application, settings, hooks);
            continue;
        }
        const SettingDescriptor& row = Row(step.row);
        if (row.imageOnly && !imageScan)
            continue;
        // With an application document alone there is nowhere to read the information, calibration
        // or list rows from, so the model keeps its values for them.
        if (row.place != P::Application && settings == nullptr)
            continue;
        // Read picks the document by the row's place; without settings, the check above has left
        // just rows of the application document.
        ApplyRow(model, row, settings != nullptr ? Read(row, *settings) : ::Find(application, row.path));
    }
}

// Expects the held form, as Parse returns it. The empty source word makes the log line of a
// refused value start with the row's name; the caller gets no other sign of the refusal.
void SettingDescriptors::Set(ModelBase& model, const SettingDescriptor& row, const Json::Value& held) {
    SetRanged(model, row, held, "");
}

// Turns typed text into a held value or throws std::invalid_argument. The range is left to Set, so
// a CrossSectionOpacity of 120 parses here and becomes 100 there. The text is in held terms: 80
// means an opacity of 80, not a transparency.
Json::Value SettingDescriptors::Parse(const SettingDescriptor& row, const std::string& text) {
    auto refuse = [&](const std::string& what) {
        return std::invalid_argument(std::string(row.name) + ": '" + text + "' is not " + what);
    };
    auto number = [&](double& value) {
        // The whole text must be used up, so 5mm and a trailing blank are refused; from_chars also
        // takes no leading blank or plus sign.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    };
    switch (row.kind) {
    case K::Number:
    case K::Integer: {
        double value = 0;
        // Wholeness is judged by value, not spelling: 5.0 and 1e2 pass as 5 and 100, while 1.5 for
        // TimeZero gives "TimeZero: '1.5' is not a whole number".
        if (!number(value) || (row.kind == K::Integer && value != std::floor(value)))
            throw refuse(row.kind == K::Integer ? "a whole number" : "a number");
        return HeldOfKind(row, value);
    }
    case K::YesNo:
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        throw refuse("true or false");
    case K::Choice: {
        // A key is tried before a number. An index is accepted if it has a key, so the gap in the
        // background removal modes is refused like an unknown word.
        if (const auto index = row.fromKey(text))
            return *index;
        double value = 0;
        if (number(value) && value == std::floor(value) && !row.key(static_cast<std::int32_t>(value)).empty())
            return static_cast<Json::Int>(value);
        // The message lists the valid keys so that the user can correct the entry.
        std::string keys;
        for (const std::string& key : row.Keys())
            keys += (keys.empty() ? "" : ", ") + key;
        throw refuse("one of " + keys);
    }
    case K::Colour:
        if (const auto colour = ColourFromString(text))
            return Packed(*colour);
        throw refuse("a colour");
    case K::Text:
        return text;
    }
    return {};
}

// Converts a threshold between the two scales by the factor 11/12: up when deep is set, down
// otherwise. The cast drops the fraction, so 50 becomes 54 (from 54.5) or 45 (from 45.8). The
// result is not held to 0..100: 100 becomes 109 when deep.
int DeepRescaledThreshold(double threshold, bool deep) {
    constexpr double DeepScale = 11.0 / 12.0;
    return static_cast<int>(deep ? threshold / DeepScale : threshold * DeepScale);
}
