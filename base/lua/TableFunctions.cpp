#include "base/lua/TableFunctions.h"

#include "base/lua/State.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

// Lua 5.1's own table functions, step for step and with its errors, but
// counting their steps towards asks of the state's stop check: Lua's run in C
// from start to end, where the hook cannot break them, and a whole walk over
// a large table (or an order that only C compares) takes seconds a call.
// Errors leave through luaL_error, which unwinds with longjmp: nothing here
// holds an object with a destructor.
namespace Lua {
namespace {

// Lua 5.1's table.sort, step for step, so that equal elements end where Lua
// puts them and its errors are Lua's; the comparisons count towards a look at
// the stop check. Lua's own runs in C from start to end when it compares with
// "<" or with a C function, and a table laid out against its quicksort takes
// quadratic time, past any time limit.
class Sorter {
public:
    explicit Sorter(lua_State* L) : L_(L), counter_(L) {}

    // Sorts t[l..u] of the table at index 1 by the order at index 2 (nil for
    // "<"), recursing into the smaller part only.
    void Sort(int l, int u) {
        while (l < u) {
            // Orders a[l], a[(l+u)/2] and a[u].
            lua_rawgeti(L_, 1, l);
            lua_rawgeti(L_, 1, u);
            if (Less(-1, -2))
                Swap(l, u);
            else
                lua_pop(L_, 2);
            if (u - l == 1)
                break;
            int i = (l + u) / 2;
            lua_rawgeti(L_, 1, i);
            lua_rawgeti(L_, 1, l);
            if (Less(-2, -1)) {
                Swap(i, l);
            } else {
                lua_pop(L_, 1);
                lua_rawgeti(L_, 1, u);
                if (Less(-1, -2))
                    Swap(i, u);
                else
                    lua_pop(L_, 2);
            }
            if (u - l == 2)
                break;
            // The pivot P goes to a[u-1]; a[l] <= P <= a[u] already.
            lua_rawgeti(L_, 1, i);
            lua_pushvalue(L_, -1);
            lua_rawgeti(L_, 1, u - 1);
            Swap(i, u - 1);
            i = l;
            int j = u - 1;
            for (;;) {
                while (lua_rawgeti(L_, 1, ++i), Less(-1, -2)) {
                    if (i > u)
                        luaL_error(L_, "invalid order function for sorting");
                    lua_pop(L_, 1);
                }
                while (lua_rawgeti(L_, 1, --j), Less(-3, -1)) {
                    if (j < l)
                        luaL_error(L_, "invalid order function for sorting");
                    lua_pop(L_, 1);
                }
                if (j < i) {
                    lua_pop(L_, 3);
                    break;
                }
                Swap(i, j);
            }
            lua_rawgeti(L_, 1, u - 1);
            lua_rawgeti(L_, 1, i);
            Swap(u - 1, i);
            if (i - l < u - i) {
                j = l;
                i = i - 1;
                l = i + 2;
            } else {
                j = i + 1;
                i = u;
                u = j - 2;
            }
            Sort(j, i);
        }
    }

private:
    // Stores the two values on top at t[i] and t[j].
    void Swap(int i, int j) {
        lua_rawseti(L_, 1, i);
        lua_rawseti(L_, 1, j);
    }

    bool Less(int a, int b) {
        counter_.Step();
        if (lua_isnil(L_, 2))
            return lua_lessthan(L_, a, b) != 0;
        lua_pushvalue(L_, 2);
        lua_pushvalue(L_, a - 1);
        lua_pushvalue(L_, b - 2);
        lua_call(L_, 2, 1);
        const bool less = lua_toboolean(L_, -1) != 0;
        lua_pop(L_, 1);
        return less;
    }

    lua_State* L_;
    StepCounter counter_;
};

int Sort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int count = static_cast<int>(lua_objlen(L, 1));
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    Sorter(L).Sort(1, count);
    return 0;
}

int CheckedLength(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    return static_cast<int>(lua_objlen(L, 1));
}

int MaxN(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    StepCounter counter(L);
    lua_Number max = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        counter.Step();
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > max)
            max = lua_tonumber(L, -1);
    }
    lua_pushnumber(L, max);
    return 1;
}

int Insert(lua_State* L) {
    int end = CheckedLength(L) + 1;
    int position = end;
    switch (lua_gettop(L)) {
    case 2:
        break;
    case 3: {
        position = luaL_checkint(L, 2);
        if (position > end)
            end = position;
        StepCounter counter(L);
        for (int i = end; i > position; --i) {
            counter.Step();
            lua_rawgeti(L, 1, i - 1);
            lua_rawseti(L, 1, i);
        }
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(L, 1, position);
    return 0;
}

int Remove(lua_State* L) {
    const int end = CheckedLength(L);
    int position = luaL_optint(L, 2, end);
    if (position < 1 || position > end)
        return 0;
    lua_rawgeti(L, 1, position);
    StepCounter counter(L);
    for (; position < end; ++position) {
        counter.Step();
        lua_rawgeti(L, 1, position + 1);
        lua_rawseti(L, 1, position);
    }
    lua_pushnil(L);
    lua_rawseti(L, 1, end);
    return 1;
}

// The length of t[i] as a string, of the table at index 1; raises Lua's
// error for a value that is none.
std::size_t FieldLength(lua_State* L, int i) {
    lua_rawgeti(L, 1, i);
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1), i);
    const std::size_t length = lua_objlen(L, -1);
    lua_pop(L, 1);
    return length;
}

// Lua 5.1's concat, with its errors, but the result is made in one block of
// its final size: the buffer that Lua's joins in merges its pieces again and
// again as it grows, which takes seconds and several times the result's
// memory for a long one, and finds a result past the memory cap too large
// only at the end.
int Concat(lua_State* L) {
    std::size_t separatorSize = 0;
    const char* separatorText = luaL_optlstring(L, 2, "", &separatorSize);
    luaL_checktype(L, 1, LUA_TTABLE);
    const int first = luaL_optint(L, 3, 1);
    const int last = lua_isnoneornil(L, 4) ? static_cast<int>(lua_objlen(L, 1)) : luaL_checkint(L, 4);
    if (first > last) {
        lua_pushliteral(L, "");
        return 1;
    }
    StepCounter counter(L);
    const auto separators = static_cast<std::size_t>(static_cast<std::int64_t>(last) - first);
    std::size_t total = separators * separatorSize;
    // Counted up so that i never passes last, which may be INT_MAX.
    for (int i = first;; ++i) {
        counter.Step();
        total += FieldLength(L, i);
        if (i == last)
            break;
    }
    char* at = NewResultBlock(L, total);
    const char* result = at;
    const char* end = at + total;
    // The collector ran in between: should a finalizer have changed the
    // table, the values must still fill the block exactly, never past it.
    for (int i = first;; ++i) {
        std::size_t length = 0;
        lua_rawgeti(L, 1, i);
        const char* text = lua_tolstring(L, -1, &length);
        const std::size_t separator = i == last ? 0 : separatorSize;
        if (!text || length + separator > static_cast<std::size_t>(end - at))
            return luaL_error(L, "table changed during 'concat'");
        at = std::copy_n(text, length, at);
        at = std::copy_n(separatorText, separator, at);
        lua_pop(L, 1);
        counter.Step(StepCounter::kItemSteps + length + separator);
        if (i == last)
            break;
    }
    if (at != end)
        return luaL_error(L, "table changed during 'concat'");
    lua_pushlstring(L, result, total);
    return 1;
}

// A C function given to these runs no instruction, so the hook never comes.
int ForEachI(lua_State* L) {
    const int count = CheckedLength(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    StepCounter counter(L);
    for (int i = 1; i <= count; ++i) {
        counter.Step();
        lua_pushvalue(L, 2);
        lua_pushinteger(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 1);
    }
    return 0;
}

int ForEach(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    StepCounter counter(L);
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        counter.Step();
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);
    }
    return 0;
}

} // namespace

void OpenTableFunctions(lua_State* L) {
    lua_getglobal(L, "table");
    for (const auto& [name, function] : {std::pair<const char*, lua_CFunction>{"sort", &Sort},
                                         {"maxn", &MaxN},
                                         {"insert", &Insert},
                                         {"remove", &Remove},
                                         {"concat", &Concat},
                                         {"foreachi", &ForEachI},
                                         {"foreach", &ForEach}}) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace Lua
