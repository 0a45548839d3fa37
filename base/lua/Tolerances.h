#pragma once

#include "base/lua/ScriptClass.h"

namespace Lua {

// Script class "Tolerances": loads the process-wide tolerance functions and
// evaluates them. Needs only a connector, and reports nothing when it lacks
// one.
class Tolerances : public WrapperBase {
public:
    static constexpr char className[] = "Tolerances";
    static const Method<Tolerances> methods[];

    explicit Tolerances(lua_State* L = nullptr);

    // Neither tells the script whether the text was understood.
    int ParseFromString(lua_State* L);
    int ParseFromFile(lua_State* L);
    // Scan type "qsr"/"quickscan" or "is"/"imagescan", direction "x" or "z"
    // (any case), then x and z.
    int GetTolerance(lua_State* L);
    int New(lua_State* L);
};

} // namespace Lua
