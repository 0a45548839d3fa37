#include "base/lua/ScriptClass.h"

#include <cmath>
#include <cstdio>

namespace Lua {

WrapperBase* CreateObject(lua_State* L, const char* className) {
    luaL_getmetatable(L, className);
    lua_CFunction construct = nullptr;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, Detail::kConstructorKey);
        construct = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!construct)
        luaL_error(L, "Lua: failed to create new object (%s)", className);
    // Through lua_call the constructor gets a frame of its own and removes its
    // placeholder argument there, not the calling method's first argument.
    lua_pushcfunction(L, construct);
    lua_pushnil(L);
    lua_call(L, 1, 1);
    // Scripts cannot reach the registry, so this is our constructor's userdata.
    return *static_cast<WrapperBase**>(lua_touserdata(L, -1));
}

lua_Number CheckNumber(lua_State* L, int index, const char* className) {
    const lua_Number value = luaL_checknumber(L, index);
    if (!std::isnan(value))
        return value;
    lua_Debug call;
    const char* method =
        lua_getstack(L, 0, &call) && lua_getinfo(L, "n", &call) && call.name ? call.name : "?";
    return luaL_error(L, "%s:%s: bad argument #%d (number expected, got nan)", className, method, index);
}

namespace Detail {

void ErrorText::Take(const std::exception& e) {
    std::snprintf(text, sizeof text, "%s", e.what());
    taken = true;
}

int Raise(lua_State* L, const char* text) {
    luaL_where(L, 1);
    lua_pushstring(L, text);
    lua_concat(L, 2);
    return lua_error(L);
}

void RegisterClassTables(lua_State* L, const char* className, lua_CFunction construct, lua_CFunction toString,
                         lua_CFunction collect) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, className);

    luaL_newmetatable(L, className);
    // getmetatable on an object gives the class table, and setmetatable fails.
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__metatable");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, toString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, construct);
    lua_setfield(L, -2, kConstructorKey);
    lua_pop(L, 1);

    lua_newtable(L);
    lua_pushcfunction(L, construct);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_pushcfunction(L, construct);
    lua_setfield(L, -2, "new");
}

} // namespace Detail
} // namespace Lua
