#pragma once

#include <cstddef>
#include <string>

struct lua_State;

// Every way a script text enters a Lua state goes through here: Lua 5.1 does
// not verify precompiled chunks, so a crafted one can break the interpreter's
// memory safety, and only source text is loaded. Script and module files are
// capped in size.
namespace Lua {

constexpr std::size_t kMaxScriptFileBytes = std::size_t{16} << 20; // 16 MiB

enum class FileRead { Ok, Missing, Unreadable, TooLarge };

// The whole file at the UTF-8 path into text.
FileRead ReadScriptFile(const std::string& path, std::string& text);
// The one-line text that a refused oversized file is reported with.
std::string TooLargeText(const std::string& path);

// Compiles source text like luaL_loadbuffer: the chunk or an error message on
// the stack, and Lua's status. A precompiled chunk is refused as a syntax
// error.
int LoadChunk(lua_State* L, const char* text, std::size_t size, const char* chunkName);

// Compiles a script file as Lua's loadfile does (a first line starting with
// "#" is skipped), through LoadChunk, with "@" and the path as chunk name.
int LoadFileChunk(lua_State* L, const char* path);

// The standard libraries without what lets a script end the program, run
// other programs, load native code or bytecode, read standard input, or lift
// the engine's hook and metatable protection; the loaders that remain refuse
// bytecode, and the functions that could run long in C or write past Lua's
// stack are our own bounded ones. For states made by Lua::State.
void OpenSafeLibraries(lua_State* L);

} // namespace Lua
