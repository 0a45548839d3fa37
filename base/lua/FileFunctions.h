#pragma once

struct lua_State;

namespace Lua {

// Replaces the functions of Lua's io and os libraries that take a file name
// (io.open, io.lines, io.input, io.output, os.remove, os.rename) with ours,
// which give Lua 5.1's results for regular files and refuse the others (see
// RegularFile.h) with Lua's own kind of failure: nil and a message, or a bad
// argument error where Lua raises one. The handles are Lua's own.
void OpenFileFunctions(lua_State* L);

} // namespace Lua
