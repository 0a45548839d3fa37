#pragma once

#include "base/lua/ScriptClass.h"

class ModelBase;

namespace Lua {

// Script class "ProcessChain": the processing parameters of the open scan.
// Each method turns a script word or number into one call on the document
// model, which applies it to both directions. Words are compared in lower
// case; numbers out of range are clamped, NaN is refused as an argument
// error.
class ProcessChain : public WrapperBase {
public:
    static constexpr char className[] = "ProcessChain";
    static const Method<ProcessChain> methods[];

    // Objects that scripts create take the global connector's model. The
    // engine's own object, made without a state, has none: scripts hold it
    // only as a light userdata, and asking the main window for its model
    // that early would create the model before its views.
    explicit ProcessChain(lua_State* L = nullptr);

    bool IsValid() override;

    int New(lua_State* L);
    // Relative permittivity, clamped to 0.5..12.
    int SetPermittivity(lua_State* L);
    int GetPermittivity(lua_State* L);
    // Samples, clamped to 0..199.
    int SetTimeZero(lua_State* L);
    int GetTimeZero(lua_State* L);
    int SetMigrationAlgorithm(lua_State* L);
    int GetMigrationAlgorithm(lua_State* L);
    int SetAutogainMode(lua_State* L);
    int GetAutogainMode(lua_State* L);
    int SetBgRemovalMode(lua_State* L);
    int GetBgRemovalMode(lua_State* L);
    int UseObjectSmoothing(lua_State* L);
    int GetUseMorphologicalOperations(lua_State* L);
    int UseBistaticCorrection(lua_State* L);
    int GetUseBistaticCorrection(lua_State* L);
    // Metres, clamped to 0..0.2 and kept in whole millimetres.
    int SetAntennaOffset(lua_State* L);
    int GetAntennaOffset(lua_State* L);
    int SetOverlays(lua_State* L);
    int GetOverlays(lua_State* L);
    int LoadConfigFile(lua_State* L);
    int SetConfigString(lua_State* L);
    int GetConfigString(lua_State* L);
    int ReadConfig(lua_State* L);

private:
    ModelBase* model_ = nullptr;
};

} // namespace Lua
