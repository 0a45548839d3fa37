/*
 * Lets scripts read and change the processing settings held by ModelBase. Setters bring numbers
 * into a fixed range or translate a word through a small table, while getters push the model's
 * value back, for modes as a script word plus a display name. Nothing is cached here, so a getter
 * reports what the model holds now, whoever set it. Apart from New, the methods pass IsValid
 * first; an invalid object is logged and gives no results, whereas an unknown word or a
 * configuration the model refuses raises a ScriptError.
 */
#include "base/lua/ProcessChain.h"

#include "base/lua/GuiConnector.h"
#include "base/lua/RegularFile.h"
#include "base/model/ModelBase.h"
#include "base/model/SettingsKeys.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Lua {
namespace {

// A script word and the value the model takes for it.
struct Word {
    const char* word;
    int value;
};

// Several words may name one value; the getters answer with the one listed
// for the value in the answer tables.
constexpr Word kMigrationWords[] = {{"stolt", 0}, {"fk", 0}, {"fast", 0}, {"kirchhoff", 1}, {"advanced", 1}};
// One word per value, so the answer is unambiguous: after "kirchhoff" a script reads back
// "advanced", and after "stolt" it reads "fast".
constexpr Word kMigrationAnswers[] = {{"fast", 0}, {"advanced", 1}};
// One word for each value, which lets this table serve both the setter and the getter.
constexpr Word kGainWords[] = {{"standard", 0}, {"progressive", 1}};
// The values are the model's own and need not be consecutive: there is no word for 3, and the
// getter would answer "?" for it.
constexpr Word kFilterWords[] = {
    {"selective", 0}, {"classify", 0}, {"median", 1}, {"highpass", 2}, {"surface", 4}};
constexpr Word kFilterAnswers[] = {{"classify", 0}, {"median", 1}, {"highpass", 2}, {"surface", 4}};

// Byte-wise and independent of any locale, as scripts have always written
// their words in ASCII.
std::string LowerCaseText(lua_State* L, int index) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, index, &size);
    std::string word(text, size);
    // Only the bytes 'A' to 'Z' change, so "Median" becomes "median", while the bytes of a
    // multi-byte UTF-8 character pass through untouched.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return word;
}

// Looks up the script's first argument as a whole word, ignoring case. It returns only values from
// the table and throws otherwise, so a setter never passes the model a number the table does not
// list.
template <std::size_t N> int ValueOf(const Word (&words)[N], lua_State* L, const char* error) {
    const std::string word = LowerCaseText(L, 1);
    for (const Word& entry : words)
        if (word == entry.word)
            return entry.value;
    // The inner parentheses build a std::string first; without them the expression would begin by
    // adding two C strings, which does not compile.
    throw ScriptError(error + (" (" + word + ")"));
}

template <std::size_t N>
int PushAnswer(const Word (&words)[N], lua_State* L, int value, const wxString& name) {
    // Stays "?" when the model holds a value the table lacks, so the getter still gives two
    // results. The loop runs to the end, so with a value listed twice the last word would win; the
    // tables passed here list each value once.
    const char* word = "?";
    for (const Word& entry : words)
        if (entry.value == value)
            word = entry.word;
    lua_pushstring(L, word);
    // Kept in a local so that its bytes live until Lua has copied them.
    const std::string display = name.utf8_string();
    lua_pushlstring(L, display.data(), display.size());
    return 2;
}

// Hands the script's bytes on unchanged, with their full length; nothing is checked or converted.
std::string Utf8Text(lua_State* L, int index) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, index, &size);
    return std::string(text, size);
}

// Returns the result count so that a getter can end with this call.
int PushText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

} // namespace

// Where two names serve one operation, both have always been in use by
// scripts.
const Method<ProcessChain> ProcessChain::methods[] = {
    {"new", &ProcessChain::New},
    {"SetConcrete", &ProcessChain::SetPermittivity},
    {"SetPermittivity", &ProcessChain::SetPermittivity},
    {"GetPermittivity", &ProcessChain::GetPermittivity},
    {"SetFocusOffset", &ProcessChain::SetTimeZero},
    {"SetTimeZero", &ProcessChain::SetTimeZero},
    {"GetTimeZero", &ProcessChain::GetTimeZero},
    {"SetFocusType", &ProcessChain::SetMigrationAlgorithm},
    {"SetMigrationAlgorithm", &ProcessChain::SetMigrationAlgorithm},
    {"GetMigrationAlgorithm", &ProcessChain::GetMigrationAlgorithm},
    {"SetAutogainMode", &ProcessChain::SetAutogainMode},
    {"GetAutogainMode", &ProcessChain::GetAutogainMode},
    {"SetFilterType", &ProcessChain::SetBgRemovalMode},
    {"SetBgRemovalMode", &ProcessChain::SetBgRemovalMode},
    {"GetBgRemovalMode", &ProcessChain::GetBgRemovalMode},
    {"UseObjectSmoothing", &ProcessChain::UseObjectSmoothing},
    {"UseMorphologicalOperations", &ProcessChain::UseObjectSmoothing},
    {"GetUseMorphologicalOperations", &ProcessChain::GetUseMorphologicalOperations},
    {"UseBistaticCorrection", &ProcessChain::UseBistaticCorrection},
    {"GetUseBistaticCorrection", &ProcessChain::GetUseBistaticCorrection},
    {"SetAntennaOffset", &ProcessChain::SetAntennaOffset},
    {"GetAntennaOffset", &ProcessChain::GetAntennaOffset},
    {"SetOverlays", &ProcessChain::SetOverlays},
    {"GetOverlays", &ProcessChain::GetOverlays},
    {"LoadConfigFile", &ProcessChain::LoadConfigFile},
    {"SetConfigString", &ProcessChain::SetConfigString},
    {"GetConfigString", &ProcessChain::GetConfigString},
    {"ReadConfig", &ProcessChain::ReadConfig},
    {nullptr, nullptr},
};

// The model is fetched once, at construction. An object made without a Lua state gets a null
// connector and takes no model from it.
ProcessChain::ProcessChain(lua_State* L) : WrapperBase(L ? GlobalGuiConnector.load() : nullptr) {
    if (GuiConnector* connector = GetConnector())
        model_ = connector->GetModel();
}

// Logs and returns false instead of raising, so the calling method ends with no results and the
// script continues.
bool ProcessChain::IsValid() {
    if (model_ && WrapperBase::IsValid())
        return true;
    Error("Lua::ProcessChain: invalid object state!");
    return false;
}

// Callable from scripts as "new", with no effect and no result.
int ProcessChain::New(lua_State*) { return 0; }

int ProcessChain::SetPermittivity(lua_State* L) {
    if (!IsValid())
        return 0;
    // Out-of-range values are adjusted silently: 20 becomes 12 and 0.1 becomes 0.5. Both limits
    // are exact in float, so the narrowing below cannot push the value past them.
    const lua_Number permittivity = std::clamp<lua_Number>(CheckNumber(L, 1, className), 0.5, 12.0);
    model_->SetPermittivity(static_cast<float>(permittivity));
    return 0;
}

int ProcessChain::GetPermittivity(lua_State* L) {
    if (!IsValid())
        return 0;
    lua_pushnumber(L, model_->GetPermittivity());
    return 1;
}

// Read as a number and clamped before it becomes an integer: a huge or NaN
// value has no integer, and Lua's own conversion of it is undefined.
int ProcessChain::SetTimeZero(lua_State* L) {
    if (!IsValid())
        return 0;
    // The cast on the next line drops the fraction, so 12.9 sets sample 12, and 250 is held at
    // 199.
    const lua_Number sample = std::clamp<lua_Number>(CheckNumber(L, 1, className), 0.0, 199.0);
    model_->SetTimeZero(static_cast<int>(sample));
    return 0;
}

int ProcessChain::GetTimeZero(lua_State* L) {
    if (!IsValid())
        return 0;
    // Only the low eight bits are reported. The values SetTimeZero can set, 0 to 199, pass through
    // unchanged.
    lua_pushinteger(L, model_->GetTimeZero() & 0xFF);
    return 1;
}

int ProcessChain::SetMigrationAlgorithm(lua_State* L) {
    if (!IsValid())
        return 0;
    model_->SetMigrationAlgorithm(ValueOf(kMigrationWords, L, "Lua::Model::SetFocusType: invalid type!"));
    return 0;
}

int ProcessChain::GetMigrationAlgorithm(lua_State* L) {
    if (!IsValid())
        return 0;
    // The value is read once and used for both the word and the display name, so the two results
    // describe the same algorithm.
    const int index = model_->GetMigrationAlgorithm();
    return PushAnswer(kMigrationAnswers, L, index, MigrationAlgorithmName(index));
}

int ProcessChain::SetAutogainMode(lua_State* L) {
    if (!IsValid())
        return 0;
    model_->SetAutoGainMode(ValueOf(kGainWords, L, "Lua::Model::SetAutogainMode: invalid mode!"));
    return 0;
}

int ProcessChain::GetAutogainMode(lua_State* L) {
    if (!IsValid())
        return 0;
    const int mode = model_->GetAutoGainMode();
    return PushAnswer(kGainWords, L, mode, AutoGainModeName(mode));
}

int ProcessChain::SetBgRemovalMode(lua_State* L) {
    if (!IsValid())
        return 0;
    // "selective" and "classify" both set 0, and GetBgRemovalMode answers "classify" for it.
    model_->SetBgRemovalMode(ValueOf(kFilterWords, L, "Lua::Model::SetFilterType: invalid mode!"));
    return 0;
}

int ProcessChain::GetBgRemovalMode(lua_State* L) {
    if (!IsValid())
        return 0;
    const int mode = model_->GetBgRemovalMode();
    return PushAnswer(kFilterAnswers, L, mode, BgRemovalModeName(mode));
}

int ProcessChain::UseObjectSmoothing(lua_State* L) {
    if (!IsValid())
        return 0;
    // Lua's truth applies: nil, false or a missing argument switches smoothing off, and the number
    // 0 switches it on.
    model_->SetObjectSmoothing(lua_toboolean(L, 1) != 0);
    return 0;
}

int ProcessChain::GetUseMorphologicalOperations(lua_State* L) {
    if (!IsValid())
        return 0;
    // Reads the same model setting that UseObjectSmoothing writes; the two script names for the
    // setter have this one getter.
    lua_pushboolean(L, model_->GetObjectSmoothing());
    return 1;
}

int ProcessChain::UseBistaticCorrection(lua_State* L) {
    if (!IsValid())
        return 0;
    model_->UseBistaticCorrection(lua_toboolean(L, 1) != 0);
    return 0;
}

int ProcessChain::GetUseBistaticCorrection(lua_State* L) {
    if (!IsValid())
        return 0;
    lua_pushboolean(L, model_->GetUseBistaticCorrection());
    return 1;
}

int ProcessChain::SetAntennaOffset(lua_State* L) {
    if (!IsValid())
        return 0;
    // Scripts give metres, the model keeps whole millimetres. The limit is 0.2 m, or 200 mm, and
    // the fraction of a millimetre is dropped: 0.0125 is stored as 12.
    const float metres = static_cast<float>(std::clamp<lua_Number>(CheckNumber(L, 1, className), 0.0, 0.2));
    model_->SetAntennaOffset(static_cast<std::int32_t>(metres * 1000.0f));
    return 0;
}

int ProcessChain::GetAntennaOffset(lua_State* L) {
    if (!IsValid())
        return 0;
    // Dividing by a floating-point 1000 keeps the fraction, so a stored 12 is reported as 0.012;
    // an integer division would give 0.
    lua_pushnumber(L, model_->GetAntennaOffset() / 1000.0);
    return 1;
}

int ProcessChain::SetOverlays(lua_State* L) {
    if (!IsValid())
        return 0;
    // The model decides whether the text is acceptable; its false becomes an error the script can
    // see.
    if (!model_->SetOverlays(Utf8Text(L, 1)))
        throw ScriptError("Lua::ProcessChain::SetOverlays: failed to set new overlays string!");
    return 0;
}

int ProcessChain::GetOverlays(lua_State* L) {
    if (!IsValid())
        return 0;
    return PushText(L, model_->GetOverlays());
}

int ProcessChain::LoadConfigFile(lua_State* L) {
    if (!IsValid())
        return 0;
    const std::string path = Utf8Text(L, 1);
    // The path check comes first, and a refused path never reaches the model because || stops
    // there. Both failures give the same message, so a script cannot tell a refused path from a
    // file the model could not load.
    if (RefusedReadPath(path.c_str()) != FileRefusal::None || !model_->LoadConfigFile(path))
        throw ScriptError("Lua::ProcessChain::LoadConfigFile: failed to load new config file!");
    return 0;
}

int ProcessChain::SetConfigString(lua_State* L) {
    if (!IsValid())
        return 0;
    // Takes the configuration as text where LoadConfigFile takes a path, so no file check is
    // needed.
    if (!model_->SetConfigString(Utf8Text(L, 1)))
        throw ScriptError("Lua::ProcessChain::SetConfigString: failed to set new config string!");
    return 0;
}

int ProcessChain::GetConfigString(lua_State* L) {
    if (!IsValid())
        return 0;
    return PushText(L, model_->GetConfigString());
}

int ProcessChain::ReadConfig(lua_State*) {
    if (!IsValid())
        return 0;
    // No result or status comes back to the script; what was read is visible only through the
    // getters.
    model_->ReadConfig();
    return 0;
}

} // namespace Lua
