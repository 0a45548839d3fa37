/*
 * Turns script calls into changes and queries on the application's ModelBase and its 3D view.
 * Apart from New, a script method first asks IsValid, then reads its arguments from the Lua stack,
 * maps words to table entries or setting choices, calls the model and returns the number of
 * results it pushed. An unusable object is logged and gives no results, while a word that fits no
 * table usually ends in a ScriptError. The model pointer comes from the connector, so a Model made
 * without a Lua state does nothing useful until SetConnector has been given one.
 */
#include "base/lua/Model.h"

#include "base/lua/Bitmap.h"
#include "base/lua/CrossSection.h"
#include "base/lua/GuiConnector.h"
#include "base/lua/Scan.h"
#include "base/model/ModelBase.h"
#include "base/model/SettingDescriptors.h"
#include "base/scan/Scan.h"
#include "base/vis/CameraState.h"
#include "common/UnitsSelector.h"

#include <vtkImageData.h>

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/strconv.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace Lua {
namespace {

// Takes the length from Lua instead of looking for a terminator, so a string with NUL bytes inside
// arrives whole. A number is accepted and converted to its text; other types raise Lua's argument
// error.
std::string Text(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return std::string(text, length);
}

std::string Lower(std::string text) {
    // The character passes through unsigned char because std::tolower is undefined for negative
    // values, which bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The index of word in words, or -1.
template <std::size_t N> int Find(const char* const (&words)[N], const std::string& word) {
    // The position itself is the result, so the order of the words in the array carries meaning
    // for the caller.
    for (std::size_t i = 0; i < N; ++i)
        if (word == words[i])
            return static_cast<int>(i);
    return -1;
}

void PushUtf16(lua_State* L, const std::u16string& text) {
    // wxString wants the size in bytes, hence the factor of sizeof(char16_t): three code units are
    // passed as 6. Lua receives UTF-8 with an explicit length.
    const std::string bytes =
        wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(), text.size() * sizeof(char16_t))
            .utf8_string();
    lua_pushlstring(L, bytes.data(), bytes.size());
}

// Clamps while the value still has Lua's integer width and narrows afterwards, so a number too big
// for int ends at the limit instead of wrapping. With the limits 0 and 255, 300 gives 255 and -5
// gives 0.
int ClampedInteger(lua_State* L, int index, int low, int high) {
    return static_cast<int>(std::clamp<lua_Integer>(luaL_checkinteger(L, index), low, high));
}

// One 3D object that scripts style by name; the last four have no
// visibility of their own.
struct Object3D {
    const char* word;
    // A null setVisible marks an object without a visibility. FindObject tests this pointer alone,
    // so setVisible and isVisible must be both set or both null in a row.
    void (ModelBase::*setVisible)(bool);
    bool (ModelBase::*isVisible)() const;
    void (ModelBase::*setColour)(const wxColour&);
    wxColour (ModelBase::*getColour)() const;
};

// The words must be in lower case here, because FindObject lowers the script's word before it
// compares. A new object needs only a new row; the four visibility and colour methods pick it up
// from there.
const Object3D kObjects[] = {
    {"surfacex", &ModelBase::SetSurfaceXVisible, &ModelBase::IsSurfaceXVisible, &ModelBase::SetSurfaceXColor,
     &ModelBase::GetSurfaceXColor},
    {"surfacey", &ModelBase::SetSurfaceYVisible, &ModelBase::IsSurfaceYVisible, &ModelBase::SetSurfaceYColor,
     &ModelBase::GetSurfaceYColor},
    {"outlinex", &ModelBase::SetOutlineXVisible, &ModelBase::IsOutlineXVisible, &ModelBase::SetOutlineXColor,
     &ModelBase::GetOutlineXColor},
    {"outliney", &ModelBase::SetOutlineYVisible, &ModelBase::IsOutlineYVisible, &ModelBase::SetOutlineYColor,
     &ModelBase::GetOutlineYColor},
    {"grid", &ModelBase::SetGridVisible, &ModelBase::IsGridVisible, &ModelBase::SetGridColor,
     &ModelBase::GetGridColor},
    {"tlmarker", &ModelBase::SetStartPointVisible, &ModelBase::IsStartPointVisible,
     &ModelBase::SetStartPointColor, &ModelBase::GetStartPointColor},
    {"cursor", nullptr, nullptr, &ModelBase::SetCursorColor, &ModelBase::GetCursorColor},
    {"backgnd", nullptr, nullptr, &ModelBase::SetBackgroundColor, &ModelBase::GetBackgroundColor},
    {"coverage", nullptr, nullptr, &ModelBase::SetUncoveredAreaColor, &ModelBase::GetUncoveredAreaColor},
    {"ambiguity", nullptr, nullptr, &ModelBase::SetAmbiguousAreaColor, &ModelBase::GetAmbiguousAreaColor},
};

// The object named by the word at index; raises the method's error for other
// words, and for objects without a visibility when that is asked for.
const Object3D& FindObject(lua_State* L, int index, const char* method, bool needsVisibility) {
    const std::string word = Lower(Text(L, index));
    // An object without a visibility is skipped like a stranger when one is needed: "cursor" is
    // found for a colour but raises the invalid object error in SetObjectVisibility3D. The
    // reference returned points into the static table and stays valid.
    for (const Object3D& object : kObjects)
        if (word == object.word && (!needsVisibility || object.setVisible))
            return object;
    throw ScriptError("Lua::Model::" + std::string(method) + ": invalid 3D object! (" + word + ")");
}

// The position of a word is the number handed to ViewPreset, "top" being 0 and "backright" 8.
// Reordering the list would turn the camera to a different side for the same word.
const char* const kPerspectives[] = {"top",       "front",      "left",     "right",    "back",
                                     "frontleft", "frontright", "backleft", "backright"};
// The index of the stored setting's choice whose key, in lower case and
// without blanks, is the word ("darkblue" for "Dark blue"); -1 for none.
int ChoiceOf(const char* setting, const std::string& word) {
    // The choices come from the setting's descriptor, so scripts and stored settings share one
    // list of names. Indices 0 to 15 are tried; a choice beyond them would not be found.
    const SettingDescriptor& row = SettingDescriptors::Row(setting);
    for (std::int32_t i = 0; i < 16; ++i) {
        // Only the key loses its blanks, not the script's word: "darkblue" matches "Dark blue",
        // but "dark blue" does not.
        std::string key = Lower(row.key(i));
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        // Indices without a choice may give an empty key. Skipping those keeps an empty word from
        // a script from matching one of them.
        if (!key.empty() && key == word)
            return i;
    }
    return -1;
}

// A whole number of the script set through the stored setting's row, which
// brings it into the row's range; the stored form where it differs (a
// transparency for the held opacity).
void SetStored(ModelBase& model, const char* setting, lua_Integer value) {
    const SettingDescriptor& row = SettingDescriptors::Row(setting);
    // The first clamp only tames extreme numbers, so 5000000 goes on as 1000000; the narrower
    // range of the setting is applied by the row afterwards. Out-of-range input is therefore
    // adjusted and not reported.
    const Json::Value stored = static_cast<Json::Int64>(std::clamp<lua_Integer>(value, -1000000, 1000000));
    SettingDescriptors::Set(model, row, SettingDescriptors::Held(row, stored));
}

// 'x', 'y' or 'z' for the direction word at index; raises the method's error
// quoting the text as given otherwise.
char Direction(lua_State* L, int index, const char* method) {
    // Both forms are kept: the lowered one is compared, the original one goes into the message, so
    // a script that passed "Q" reads "Q" in its error.
    const std::string text = Text(L, index);
    const std::string word = Lower(text);
    if (word == "x" || word == "y" || word == "z")
        return word[0];
    // Because everything else throws, callers may treat a result that is neither 'x' nor 'y' as
    // 'z' without a further test.
    throw ScriptError("Lua::Model::" + std::string(method) + ": invalid direction! (" + text + ")");
}

} // namespace

// Pairs the names scripts use with the methods that serve them; the row of nulls marks the end and
// must stay last. "Update" and "Render" lead to the same method.
const Method<Model> Model::methods[] = {
    {"VisualizeScan", &Model::VisualizeScan},
    {"SetViewPerspective3D", &Model::SetViewPerspective3D},
    {"SetObjectVisibility3D", &Model::SetObjectVisibility3D},
    {"GetObjectVisibility3D", &Model::GetObjectVisibility3D},
    {"SetObjectColor3D", &Model::SetObjectColor3D},
    {"GetObjectColor3D", &Model::GetObjectColor3D},
    {"GetCrossSection", &Model::GetCrossSection},
    {"SetCrossSectionData", &Model::SetCrossSectionData},
    {"SetCrossSectionPos", &Model::SetCrossSectionPos},
    {"GetMaxCrossSectionPos", &Model::GetMaxCrossSectionPos},
    {"SetCrossSectionColor", &Model::SetCrossSectionColor},
    {"SetCrossSectionContrast", &Model::SetCrossSectionContrast},
    {"SetCrossSectionTransparency", &Model::SetCrossSectionTransparency},
    {"SetCrossSectionZThickness", &Model::SetCrossSectionZThickness},
    {"SetCrossSectionZSumUpType", &Model::SetCrossSectionZSumUpType},
    {"ShowCrossSection", &Model::ShowCrossSection},
    {"HideCrossSection", &Model::HideCrossSection},
    {"GetScreenshot", &Model::GetScreenshot},
    {"SetDisplayThreshold", &Model::SetDisplayThreshold},
    {"SetMaxVisibleDepth", &Model::SetMaxVisibleDepth},
    {"Render", &Model::Render},
    {"Update", &Model::Render},
    {"UpdateAll", &Model::UpdateAll},
    {"DiscardCurrentScan", &Model::DiscardCurrentScan},
    {"GetCurrentScan", &Model::GetCurrentScan},
    {"UnitsScaleFrom_mm", &Model::UnitsScaleFrom_mm},
    {"new", &Model::New},
    {nullptr, nullptr},
};

// Without a Lua state the object starts with a null connector and no model, and IsValid refuses it
// until SetConnector is called. Called from the constructor, SetConnector resolves to this class's
// own version.
Model::Model(lua_State* L) { SetConnector(L ? GlobalGuiConnector.load() : nullptr); }

// The base and model_ are changed together, so the model belongs to the connector in use. A null
// connector clears the model too, which makes later calls fail in IsValid instead of reaching an
// old model.
void Model::SetConnector(GuiConnector* connector) {
    WrapperBase::SetConnector(connector);
    model_ = connector ? connector->GetModel() : nullptr;
}

// The gate at the start of the script methods. Failure is logged and not raised: the method
// returns 0 results, and the script goes on with nil where it expected a value.
bool Model::IsValid() {
    if (model_ && WrapperBase::IsValid())
        return true;
    Error("Lua::Model: invalid object state!");
    return false;
}

// To be called after IsValid has passed, since the connector is used at once. A view that has no
// renderer yet counts as no view, so callers need to test only the returned pointer.
View3D* Model::GetView() {
    View3D* view = GetConnector()->GetView3D();
    if (!view || !view->GetRenderer()) {
        Error("Lua::Model: invalid object state!");
        return nullptr;
    }
    return view;
}

int Model::VisualizeScan(lua_State* L) {
    if (!IsValid())
        return 0;
    // Light userdata has a type of its own in Lua and is turned away here, before the metatable
    // check below.
    luaL_checktype(L, 1, LUA_TUSERDATA);
    // The userdata block holds a pointer to the wrapper and not the wrapper itself, hence the
    // double pointer. The check against Scan's class name is what justifies the downcast on the
    // next line.
    auto** slot = static_cast<WrapperBase**>(luaL_checkudata(L, 1, Scan::className));
    const auto* scan = static_cast<Scan*>(*slot);
    // A fresh Scan() holds a document that was never read from a file.
    if (!scan || !scan->GetDocument() || scan->GetDocument()->GetFileName().empty()) {
        Error("Lua::Model::VisualizeScan: invalid argument!");
        return 0;
    }
    GetConnector()->SwitchToVisuPanel();
    model_->VisualizeScan(scan->GetDocument());
    return 0;
}

int Model::SetViewPerspective3D(lua_State* L) {
    if (!IsValid())
        return 0;
    const std::string word = Lower(Text(L, 1));
    // The word is judged before the view is looked up, so a misspelt perspective raises an error
    // even when there is no view to turn.
    const int index = Find(kPerspectives, word);
    if (index < 0)
        throw ScriptError("Lua::Model::SetViewPerspective3D: invalid perspective! (" + word + ")");
    if (View3D* view = GetView()) {
        ViewPreset(static_cast<unsigned>(index)).Apply(view->GetRenderer());
        view->Render();
    }
    return 0;
}

int Model::SetObjectVisibility3D(lua_State* L) {
    if (!IsValid())
        return 0;
    // The second argument follows Lua's idea of truth: false, nil or a missing argument hides the
    // object, while 0 shows it.
    const Object3D& object = FindObject(L, 1, "SetObjectVisibility3D", true);
    (model_->*object.setVisible)(lua_toboolean(L, 2) != 0);
    return 0;
}

int Model::GetObjectVisibility3D(lua_State* L) {
    if (!IsValid())
        return 0;
    const Object3D& object = FindObject(L, 1, "GetObjectVisibility3D", true);
    lua_pushboolean(L, (model_->*object.isVisible)());
    return 1;
}

int Model::SetObjectColor3D(lua_State* L) {
    if (!IsValid())
        return 0;
    // The colour parts are read before the object's name, so with both wrong the script hears
    // about the number first. Parts outside 0 to 255 are clamped, and the alpha is fixed at fully
    // opaque.
    const int red = ClampedInteger(L, 2, 0, 255);
    const int green = ClampedInteger(L, 3, 0, 255);
    const int blue = ClampedInteger(L, 4, 0, 255);
    const Object3D& object = FindObject(L, 1, "SetObjectColor3D", false);
    (model_->*object.setColour)(wxColour(red, green, blue, 255));
    return 0;
}

int Model::GetObjectColor3D(lua_State* L) {
    if (!IsValid())
        return 0;
    const Object3D& object = FindObject(L, 1, "GetObjectColor3D", false);
    // The results are pushed in the order red, green, blue, matching arguments 2 to 4 of
    // SetObjectColor3D, so a colour read here can be passed straight back. Alpha is not reported.
    const wxColour colour = (model_->*object.getColour)();
    lua_pushinteger(L, colour.Red());
    lua_pushinteger(L, colour.Green());
    lua_pushinteger(L, colour.Blue());
    return 3;
}

int Model::GetCrossSection(lua_State* L) {
    if (!IsValid())
        return 0;
    const std::string text = Text(L, 1);
    // The new object is the method's single result and has to stay on top of the stack, so nothing
    // may be pushed after it. Argument 1 is still reached by its absolute index.
    auto* section = static_cast<CrossSection*>(CreateObject(L, CrossSection::className));
    const char direction = Direction(L, 1, "GetCrossSection");
    const int position = direction == 'x'   ? model_->GetCrossSectionPosX()
                         : direction == 'y' ? model_->GetCrossSectionPosY()
                                            : model_->GetCrossSectionPosZ();
    // false: the coloured picture of the cut plane, not its values.
    const vtkSmartPointer<vtkImageData> image = model_->GetCrossSectionImage(direction, false);
    if (!image)
        throw ScriptError("Lua::Model::GetCrossSection: failed to get cross section data!");
    // The section gets the direction as the script wrote it, "X" staying "X", together with the
    // plane's position read before the image was made.
    section->Take(image, text, position);
    return 1;
}

int Model::SetCrossSectionData(lua_State* L) {
    if (!IsValid())
        return 0;
    // An unknown word is no error here: ChoiceOf gives -1, which std::max turns into 0, the first
    // choice. SetCrossSectionColor and SetCrossSectionZSumUpType raise an error in the same case.
    model_->SetCrossSectionData(std::max(0, ChoiceOf("CrossSectionData", Lower(Text(L, 1)))), false);
    return 0;
}

int Model::SetCrossSectionPos(lua_State* L) {
    if (!IsValid())
        return 0;
    const char direction = Direction(L, 1, "SetCrossSectionPos");
    const int index = static_cast<int>(luaL_checkinteger(L, 2));
    if (direction == 'x')
        model_->SetCrossSectionPosX(index, true);
    else if (direction == 'y')
        model_->SetCrossSectionPosY(index, true);
    else
        model_->SetCrossSectionPosZ(index, true, true);
    return 0;
}

int Model::GetMaxCrossSectionPos(lua_State* L) {
    if (!IsValid())
        return 0;
    const char direction = Direction(L, 1, "GetMaxCrossSectionPos");
    lua_pushinteger(L, direction == 'x'   ? model_->GetMaxCrossSectionPosX()
                       : direction == 'y' ? model_->GetMaxCrossSectionPosY()
                                          : model_->GetMaxCrossSectionPosZ());
    return 1;
}

int Model::SetCrossSectionColor(lua_State* L) {
    if (!IsValid())
        return 0;
    const std::string word = Lower(Text(L, 1));
    // Tested before the model is touched, so a wrong word leaves the current scheme as it was.
    const int scheme = ChoiceOf("ColorScheme", word);
    if (scheme < 0)
        throw ScriptError("Lua::Model::SetCrossSectionColor: invalid color! (" + word + ")");
    model_->SetColorScheme(scheme);
    return 0;
}

int Model::SetCrossSectionContrast(lua_State* L) {
    if (!IsValid())
        return 0;
    SetStored(*model_, "CrossSectionContrast", luaL_checkinteger(L, 1));
    return 0;
}

int Model::SetCrossSectionTransparency(lua_State* L) {
    if (!IsValid())
        return 0;
    // The script speaks of transparency while the row is named for opacity; SetStored passes the
    // number through the row's Held form, so no conversion belongs here.
    SetStored(*model_, "CrossSectionOpacity", luaL_checkinteger(L, 1));
    return 0;
}

int Model::SetCrossSectionZThickness(lua_State* L) {
    if (!IsValid())
        return 0;
    constexpr int kMinimum = 1;
    constexpr int kMaximum = 100;
    const lua_Integer samples = luaL_checkinteger(L, 1);
    // Unlike the clamping setters, this one refuses values outside 1 to 100: 0 and 101 both raise
    // an error and the model keeps its thickness. The tests run on the full Lua integer, so the
    // later cast to int cannot lose anything.
    if (samples > kMaximum)
        return luaL_error(L, "Lua::Model::SetCrossSectionZThickness: invalid thickness! (above %d)",
                          kMaximum);
    if (samples < kMinimum)
        return luaL_error(L, "Lua::Model::SetCrossSectionZThickness: invalued thickness! (below %d)",
                          kMinimum);
    model_->SetSumUpThicknessSamples(static_cast<int>(samples));
    return 0;
}

int Model::SetCrossSectionZSumUpType(lua_State* L) {
    if (!IsValid())
        return 0;
    const std::string word = Lower(Text(L, 1));
    const int type = ChoiceOf("SumUpType", word);
    if (type < 0)
        throw ScriptError("Model::SetCrossSectionZSumUpType: invalid type! (" + word + ")");
    model_->SetSumUpType(type);
    return 0;
}

// Shared by ShowCrossSection and HideCrossSection. The method name serves only the error text, so
// that a bad direction is reported under the name the script called.
int Model::SetCrossSectionVisible(lua_State* L, const char* method, bool visible) {
    if (!IsValid())
        return 0;
    const char direction = Direction(L, 1, method);
    if (direction == 'x')
        model_->SetCrossSectionXVisible(visible);
    else if (direction == 'y')
        model_->SetCrossSectionYVisible(visible);
    else
        model_->SetCrossSectionZVisible(visible);
    return 0;
}

int Model::ShowCrossSection(lua_State* L) { return SetCrossSectionVisible(L, "ShowCrossSection", true); }

int Model::HideCrossSection(lua_State* L) { return SetCrossSectionVisible(L, "HideCrossSection", false); }

int Model::GetScreenshot(lua_State* L) {
    if (!IsValid())
        return 0;
    View3D* view = GetView();
    if (!view)
        return 0;
    // The picture is taken before the Lua object is created and then moved into it. Without a view
    // the method has already left with no results, and the script sees nil.
    wxImage picture = view->GrabImage(0);
    auto* bitmap = static_cast<Bitmap*>(CreateObject(L, Bitmap::className));
    bitmap->SetImage(std::move(picture));
    return 1;
}

int Model::SetDisplayThreshold(lua_State* L) {
    if (!IsValid())
        return 0;
    SetStored(*model_, "SurfaceThreshold", luaL_checkinteger(L, 1));
    return 0;
}

int Model::SetMaxVisibleDepth(lua_State* L) {
    if (!IsValid())
        return 0;
    // Brought into 100 to 1000 without an error: 50 becomes 100 and 5000 becomes 1000.
    model_->SetMaxVisibleDepth(ClampedInteger(L, 1, 100, 1000));
    return 0;
}

int Model::Render(lua_State*) {
    if (!IsValid())
        return 0;
    // Goes through the model's render request, whereas SetViewPerspective3D renders the view
    // directly.
    model_->RequestRender();
    return 0;
}

int Model::UpdateAll(lua_State*) {
    if (!IsValid())
        return 0;
    model_->UpdateAll();
    return 0;
}

int Model::DiscardCurrentScan(lua_State*) {
    if (!IsValid())
        return 0;
    model_->DiscardCurrentScan();
    return 0;
}

int Model::GetCurrentScan(lua_State* L) {
    if (!IsValid())
        return 0;
    // The returned scan can be handed back to VisualizeScan only if its document has a file name,
    // since that method rejects documents without one.
    auto* scan = static_cast<Scan*>(CreateObject(L, Scan::className));
    scan->SetDocument(model_->GetCurrentScan());
    return 1;
}

int Model::UnitsScaleFrom_mm(lua_State* L) {
    if (!IsValid())
        return 0;
    const lua_Number millimetres = luaL_checknumber(L, 1);
    const int decimals = static_cast<int>(luaL_checkinteger(L, 2));
    // The number of decimals asked for by the script goes to the inch unit alone; millimetres use
    // a fixed 0.
    const UnitsSelector::Unit metric = UnitsSelector::Unit::Millimeter(0);
    const UnitsSelector::Unit imperial = UnitsSelector::Unit::Inch(decimals);
    // The quantity takes metres, so 25.4 mm goes in as 0.0254. It is given the addresses of both
    // units, which therefore have to be declared before it and outlive it.
    const UnitsSelector::Quantity length(millimetres / 1000.0, &metric, &imperial);
    // Three results: the converted number, the formatted text and the unit's name, the latter two
    // turned from UTF-16 into UTF-8.
    lua_pushnumber(L, length.GetDisplayValue());
    PushUtf16(L, length.ToString());
    PushUtf16(L, length.GetUnitName());
    return 3;
}

// Reachable from scripts as "new"; it ignores its arguments, changes nothing and returns no value.
int Model::New(lua_State*) { return 0; }

} // namespace Lua
