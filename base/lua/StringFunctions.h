#pragma once

struct lua_State;

namespace Lua {

// Replaces string.find, match, gmatch, gsub, rep, upper, lower, reverse and
// format of a state made by Lua::State with our own, which give Lua 5.1's
// results but stay bounded: Lua 5.1's matcher recurses in C once per pattern
// item, so a long pattern overflows the C stack, and none of these can be
// stopped by the hook. Ours refuse a pattern that nests deeper than later Lua
// versions allow ("pattern too complex") and ask the state's stop check as
// they go.
void OpenStringFunctions(lua_State* L);

// Lua 5.1 converts a number to the integer of a conversion or a time with a C
// cast, which is undefined out of range; this gives what the cast gives on
// the x86-64 machines Lua is built for: the "integer indefinite" value (the
// lowest one) for NaN and for every number out of range.
long IntegerOf(double number);

} // namespace Lua
