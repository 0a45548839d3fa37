#pragma once

struct lua_State;

namespace Lua {

// Replaces io.read and the read and lines methods of file handles of a state
// made by Lua::State with our own, which give Lua 5.1's results (except that
// a line keeps a NUL byte it holds, where Lua 5.1 loses what follows it in its
// piece of the line) but ask the state's stop check as they go and take a
// long text in few large blocks: Lua's own merge the small pieces they read
// again and again as the text grows, seconds for a file of a few hundred
// megabytes, where the hook cannot break. "*n" is still the C library's.
// io.read takes the environment of io.open, the io library's, where the
// default input is kept: to be called after OpenFileFunctions.
void OpenReadFunctions(lua_State* L);

// Pushes an iterator over the lines of the file handle at index, as a
// handle's lines method and io.lines return one; it closes the file after
// the last line when close is set.
void PushLineIterator(lua_State* L, int index, bool close);

} // namespace Lua
