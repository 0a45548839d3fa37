#include "base/lua/OsFunctions.h"

#include "base/lua/State.h"
#include "base/lua/StringFunctions.h"

#include <lua.hpp>

#include <cstring>
#include <ctime>

// Errors leave these functions through luaL_error, which unwinds with
// longjmp: nothing below holds an object with a destructor.
namespace Lua {
namespace {

void SetField(lua_State* L, const char* name, int value) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
}

// The fields of os.date("*t"); a negative daylight-saving flag means unknown
// and leaves the field out.
void PushFields(lua_State* L, const std::tm& fields) {
    lua_createtable(L, 0, 9);
    SetField(L, "sec", fields.tm_sec);
    SetField(L, "min", fields.tm_min);
    SetField(L, "hour", fields.tm_hour);
    SetField(L, "day", fields.tm_mday);
    SetField(L, "month", fields.tm_mon + 1);
    SetField(L, "year", fields.tm_year + 1900);
    SetField(L, "wday", fields.tm_wday + 1);
    SetField(L, "yday", fields.tm_yday + 1);
    if (fields.tm_isdst >= 0) {
        lua_pushboolean(L, fields.tm_isdst);
        lua_setfield(L, -2, "isdst");
    }
}

// Every "%" and the character after it go to strftime on their own, as in
// Lua 5.1; the format ends at its first NUL.
void WriteDate(const char* format, const std::tm& fields, ResultWriter& result) {
    for (const char* at = format; *at; ++at) {
        if (*at != '%' || at[1] == '\0') {
            result.Add(*at);
            continue;
        }
        const char conversion[] = {'%', *++at, '\0'};
        // Lua 5.1's room for one conversion; a longer one gives nothing.
        char item[200];
        result.Item();
        result.Add(item, std::strftime(item, sizeof item, conversion, &fields));
    }
}

int Date(lua_State* L) {
    const char* format = luaL_optstring(L, 1, "%c");
    const std::time_t time = lua_isnoneornil(L, 2)
                                 ? std::time(nullptr)
                                 : static_cast<std::time_t>(IntegerOf(luaL_checknumber(L, 2)));
    std::tm fields{};
    const bool universal = *format == '!';
    if (universal)
        ++format;
    if (!(universal ? gmtime_r(&time, &fields) : localtime_r(&time, &fields))) {
        lua_pushnil(L);
        return 1;
    }
    if (std::strcmp(format, "*t") == 0) {
        PushFields(L, fields);
        return 1;
    }
    PushWritten(L, [format, &fields](ResultWriter& result) { WriteDate(format, fields, result); });
    return 1;
}

} // namespace

void OpenOsFunctions(lua_State* L) {
    lua_getglobal(L, "os");
    lua_pushcfunction(L, &Date);
    lua_setfield(L, -2, "date");
    lua_pop(L, 1);
}

} // namespace Lua
