#include "base/lua/CoroutineFunctions.h"

#include "base/lua/State.h"

#include <lua.hpp>

// Lua 5.1's resume and wrap, step for step; only the switch to the resumed
// thread and back is told to the state. Lua's own cannot be wrapped instead:
// a C function between the script and them would change the positions and
// names in their error messages.
namespace Lua {
namespace {

enum class Status { Running, Suspended, Normal, Dead };

const char* StatusName(Status status) {
    switch (status) {
    case Status::Running:
        return "running";
    case Status::Suspended:
        return "suspended";
    case Status::Normal:
        return "normal";
    default:
        return "dead";
    }
}

Status StatusOf(lua_State* L, lua_State* co) {
    if (L == co)
        return Status::Running;
    switch (lua_status(co)) {
    case LUA_YIELD:
        return Status::Suspended;
    case 0: {
        lua_Debug frame;
        if (lua_getstack(co, 0, &frame) > 0)
            return Status::Normal;
        return lua_gettop(co) == 0 ? Status::Dead : Status::Suspended;
    }
    default:
        return Status::Dead;
    }
}

// Resumes co with the top count values of L: the number of results moved to
// L, or -1 with the error message on top.
int Resume(lua_State* L, lua_State* co, int count) {
    const Status status = StatusOf(L, co);
    if (!lua_checkstack(co, count))
        luaL_error(L, "too many arguments to resume");
    if (status != Status::Suspended) {
        lua_pushfstring(L, "cannot resume %s coroutine", StatusName(status));
        return -1;
    }
    lua_xmove(L, co, count);
    lua_setlevel(L, co);
    // lua_resume raises nothing: L runs again, and is told so, before any
    // error below can leave.
    State& state = State::Of(L);
    state.EnterThread(co);
    const int result = lua_resume(co, count);
    state.EnterThread(L);
    if (result == 0 || result == LUA_YIELD) {
        const int results = lua_gettop(co);
        if (!lua_checkstack(L, results + 1))
            luaL_error(L, "too many results to resume");
        lua_xmove(co, L, results);
        return results;
    }
    lua_xmove(co, L, 1);
    return -1;
}

int CoResume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int results = Resume(L, co, lua_gettop(L) - 1);
    lua_pushboolean(L, results >= 0);
    if (results < 0) {
        lua_insert(L, -2);
        return 2;
    }
    lua_insert(L, -(results + 1));
    return results + 1;
}

int CallWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int results = Resume(L, co, lua_gettop(L));
    if (results >= 0)
        return results;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int CoWrap(lua_State* L) {
    lua_State* co = lua_newthread(L);
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, &CallWrapped, 1);
    return 1;
}

} // namespace

void OpenCoroutineFunctions(lua_State* L) {
    lua_getglobal(L, "coroutine");
    lua_pushcfunction(L, &CoResume);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, &CoWrap);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);
}

} // namespace Lua
