#include "base/lua/ChunkLoader.h"

#include "base/lua/CoroutineFunctions.h"
#include "base/lua/FileFunctions.h"
#include "base/lua/OsFunctions.h"
#include "base/lua/ReadFunctions.h"
#include "base/lua/RegularFile.h"
#include "base/lua/State.h"
#include "base/lua/StringFunctions.h"
#include "base/lua/TableFunctions.h"

#include <fcntl.h>
#include <lua.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <initializer_list>

namespace Lua {
namespace {

const char kRefusedBinary[] = "refused to load a precompiled chunk";

// Hands a chunk's text to Lua's compiler in pieces and asks the stop check
// between them: the compiler, which no hook reaches, takes seconds for a text
// of a hundred megabytes. Lua's loaders catch the error raised here like any
// compile error, and the script's next instruction meets the stop again.
struct Pieces {
    const char* text;
    std::size_t left;
    bool started = false;
};

constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

const char* NextPiece(lua_State* L, void* data, std::size_t* size) {
    auto& pieces = *static_cast<Pieces*>(data);
    if (pieces.left == 0)
        return nullptr;
    if (pieces.started)
        State::CheckStop(L);
    pieces.started = true;
    *size = std::min(pieces.left, kPieceBytes);
    const char* piece = pieces.text;
    pieces.text += *size;
    pieces.left -= *size;
    return piece;
}

// The first readable file that a template of package.path names; the ones
// tried are added to tried in Lua's own wording.
std::string FindModuleFile(const std::string& templates, std::string name, std::string& tried) {
    for (char& c : name)
        if (c == '.')
            c = '/';
    std::size_t begin = 0;
    while (begin <= templates.size()) {
        std::size_t end = templates.find(';', begin);
        if (end == std::string::npos)
            end = templates.size();
        std::string file = templates.substr(begin, end - begin);
        begin = end + 1;
        if (file.empty())
            continue;
        for (std::size_t at = file.find('?'); at != std::string::npos; at = file.find('?', at + name.size()))
            file.replace(at, 1, name);
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error) && access(file.c_str(), R_OK) == 0)
            return file;
        tried += "\n\tno file '" + file + "'";
    }
    return {};
}

// The searcher that takes Lua modules from the folders of package.path; the
// package table is its upvalue, as it is the environment of Lua's own one.
int SearchLuaFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    const char* templates = lua_tostring(L, -1);
    if (!templates)
        return luaL_error(L, "'package.path' must be a string");
    int status = 0;
    {
        std::string tried;
        const std::string file = FindModuleFile(templates, name, tried);
        if (file.empty()) {
            lua_pushlstring(L, tried.data(), tried.size());
            return 1;
        }
        status = LoadFileChunk(L, file.c_str());
        if (status != 0)
            lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", name, file.c_str(),
                            lua_tostring(L, -1));
    }
    // Raised only once the strings above are gone: Lua unwinds with longjmp.
    return status == 0 ? 1 : lua_error(L);
}

// Lua's load(func [, chunkname]): the pieces the function returns are joined
// first, so that the whole text is checked before it is compiled.
int SafeLoad(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
            return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    if (LoadChunk(L, text, size, chunkName) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadResult(lua_State* L, int status) {
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int SafeLoadString(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    return LoadResult(L, LoadChunk(L, text, size, chunkName));
}

// Unlike Lua's own, these two read no standard input: scripts run without one.
int SafeLoadFile(lua_State* L) { return LoadResult(L, LoadFileChunk(L, luaL_checkstring(L, 1))); }

int SafeDoFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    const int base = lua_gettop(L);
    if (LoadFileChunk(L, path) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// Lua 5.1's unpack counts the range in int and can overflow into writes
// past the stack; this one counts wide and asks for the stack first.
int SafeUnpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer first = luaL_optint(L, 2, 1);
    const lua_Integer last =
        lua_isnoneornil(L, 3) ? static_cast<lua_Integer>(lua_objlen(L, 1)) : luaL_checkint(L, 3);
    if (first > last)
        return 0;
    const lua_Integer count = last - first + 1;
    if (count >= INT_MAX || !lua_checkstack(L, static_cast<int>(count)))
        return luaL_error(L, "too many results to unpack");
    for (lua_Integer i = first; i <= last; ++i)
        lua_rawgeti(L, 1, static_cast<int>(i));
    return static_cast<int>(count);
}

// Lua 5.1's collectgarbage. A whole collection runs in C from start to end,
// which takes seconds for a heap near the memory cap; here it goes in single
// steps of the collector, asking the stop check between them, until the cycle
// under way and then a whole new one ended: what was garbage at the call is
// gone, as with Lua's own.
int CollectGarbage(lua_State* L) {
    static const char* const options[] = {"stop", "restart",  "collect",    "count",
                                          "step", "setpause", "setstepmul", nullptr};
    static const int codes[] = {LUA_GCSTOP, LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                                LUA_GCSTEP, LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
    const int code = codes[luaL_checkoption(L, 1, "collect", options)];
    const int argument = luaL_optint(L, 2, 0);
    switch (code) {
    case LUA_GCCOLLECT: {
        StepCounter counter(L);
        for (int cycles = 0; cycles < 2;) {
            counter.Step();
            cycles += lua_gc(L, LUA_GCSTEP, 0);
        }
        lua_pushnumber(L, 0);
        return 1;
    }
    case LUA_GCCOUNT: {
        const int kilobytes = lua_gc(L, LUA_GCCOUNT, 0);
        const int bytes = lua_gc(L, LUA_GCCOUNTB, 0);
        lua_pushnumber(L, kilobytes + static_cast<lua_Number>(bytes) / 1024);
        return 1;
    }
    case LUA_GCSTEP:
        lua_pushboolean(L, lua_gc(L, code, argument));
        return 1;
    default:
        lua_pushnumber(L, lua_gc(L, code, argument));
        return 1;
    }
}

// The message handler that xpcall installs around the script's own: an error
// that the hook raises once a run must stop calls the handler with Lua's hooks
// off, where an endless handler could never be stopped, so after the stop the
// script's handler is not called and the error goes on as it is.
int GuardedMessageHandler(lua_State* L) {
    if (State::Of(L).StopReason())
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Lua 5.1's xpcall(f, handler) with the handler guarded.
int SafeXPCall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, &GuardedMessageHandler, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Scripts run without standard input: a read from it would wait for ever on
// a terminal or a pipe. The three functions that reach it through the default
// input get the original io.input as upvalue 1, the standard input's handle
// as upvalue 2 and, for read and lines, the original function as upvalue 3.
const char kNoStandardInput[] = "standard input is not available to scripts";

bool DefaultInputIsStandardInput(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    const bool standard = lua_rawequal(L, -1, lua_upvalueindex(2));
    lua_pop(L, 1);
    return standard;
}

int CallOriginal(lua_State* L, int original) {
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(original));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

int NoInputResult(lua_State* L) {
    lua_pushnil(L);
    lua_pushstring(L, kNoStandardInput);
    return 2;
}

int GuardedInput(lua_State* L) {
    if (lua_isnoneornil(L, 1) && DefaultInputIsStandardInput(L))
        return NoInputResult(L);
    return CallOriginal(L, 1);
}

int GuardedRead(lua_State* L) {
    return DefaultInputIsStandardInput(L) ? NoInputResult(L) : CallOriginal(L, 3);
}

int GuardedLines(lua_State* L) {
    if (lua_isnoneornil(L, 1) && DefaultInputIsStandardInput(L))
        return luaL_error(L, kNoStandardInput);
    return CallOriginal(L, 3);
}

void HideStandardInput(lua_State* L) {
    lua_getglobal(L, "io");
    const int io = lua_gettop(L);
    lua_getfield(L, io, "input");
    const int input = lua_gettop(L);
    for (const auto& [name, guard] : {std::pair<const char*, lua_CFunction>{"input", &GuardedInput},
                                      {"read", &GuardedRead},
                                      {"lines", &GuardedLines}}) {
        lua_pushvalue(L, input);
        lua_getfield(L, io, "stdin");
        lua_getfield(L, io, name);
        lua_pushcclosure(L, guard, 3);
        lua_setfield(L, io, name);
    }
    lua_pushnil(L);
    lua_setfield(L, io, "stdin");
    lua_pop(L, 2);
}

// getmetatable on a file handle gives a copy of the handles' metatable, also
// the table where handles find their methods, as with script objects and
// their class table: a finalizer set in the metatable itself would run with
// Lua's hooks off, beyond any time limit.
void ProtectFileHandles(lua_State* L) {
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, -4);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "__index");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
}

void RemoveFields(lua_State* L, const char* table, std::initializer_list<const char*> names) {
    lua_getglobal(L, table);
    for (const char* name : names) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// os keeps only what reads the clock and the environment or renames and
// removes files: exit would end the program with unsaved work, execute runs a
// shell, setlocale changes the whole process, tmpname races.
void KeepOsFunctions(lua_State* L) {
    lua_getglobal(L, "os");
    lua_newtable(L);
    for (const char* name : {"clock", "date", "difftime", "getenv", "remove", "rename", "time"}) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "os");
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_insert(L, -2);
    lua_setfield(L, -2, "os");
    lua_pop(L, 2);
}

void RemoveDebugLibrary(lua_State* L) {
    lua_pushnil(L);
    lua_setglobal(L, "debug");
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushnil(L);
    lua_setfield(L, -2, "debug");
    lua_pop(L, 1);
}

// require keeps the preload searcher and gets our file searcher; the two
// native-library searchers go.
void ReplaceSearchers(lua_State* L) {
    lua_getglobal(L, "package");
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, SearchLuaFile, 1);
    lua_rawseti(L, -2, 2);
    for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);
}

} // namespace

FileRead ReadScriptFile(const std::string& path, std::string& text) {
    FileRefusal refusal = FileRefusal::None;
    const FileDescriptor file = OpenRegularFile(path.c_str(), O_RDONLY, refusal);
    if (!file.IsOpen())
        return refusal == FileRefusal::None && errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    struct stat state {};
    if (::fstat(file.Get(), &state) != 0)
        return FileRead::Unreadable;
    if (static_cast<std::uintmax_t>(state.st_size) > kMaxScriptFileBytes)
        return FileRead::TooLarge;
    text.resize(static_cast<std::size_t>(state.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(file.Get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return FileRead::Unreadable;
        done += static_cast<std::size_t>(got);
    }
    return FileRead::Ok;
}

std::string TooLargeText(const std::string& path) { return "file larger than 16 MiB refused: " + path; }

int LoadChunk(lua_State* L, const char* text, std::size_t size, const char* chunkName) {
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        // Only a file's name helps the reader; a string chunk's name is its binary text.
        if (chunkName[0] == '@')
            lua_pushfstring(L, "%s: %s", chunkName + 1, kRefusedBinary);
        else
            lua_pushstring(L, kRefusedBinary);
        return LUA_ERRSYNTAX;
    }
    Pieces pieces{text, size};
    return lua_load(L, &NextPiece, &pieces, chunkName);
}

int LoadFileChunk(lua_State* L, const char* path) {
    std::string text;
    switch (ReadScriptFile(path, text)) {
    case FileRead::Ok:
        break;
    case FileRead::TooLarge:
        lua_pushstring(L, TooLargeText(path).c_str());
        return LUA_ERRFILE;
    default:
        lua_pushfstring(L, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    // A first line such as "#!/usr/bin/lua" is skipped; its line break stays
    // so that line numbers keep counting from the file's first line.
    std::size_t start = 0;
    if (!text.empty() && text[0] == '#') {
        start = text.find('\n');
        if (start == std::string::npos)
            start = text.size();
    }
    const std::string chunkName = std::string("@") + path;
    return LoadChunk(L, text.data() + start, text.size() - start, chunkName.c_str());
}

void OpenSafeLibraries(lua_State* L) {
    luaL_openlibs(L);
    RemoveDebugLibrary(L);
    KeepOsFunctions(L);
    OpenOsFunctions(L);
    RemoveFields(L, "io", {"popen"});
    // Before standard input is hidden, which wraps the io functions in place.
    OpenFileFunctions(L);
    OpenReadFunctions(L);
    HideStandardInput(L);
    // A userdata with a finalizer of the script's own: finalizers run with
    // Lua's hooks off, also while the state closes, beyond any time limit.
    RemoveFields(L, "_G", {"newproxy"});
    ReplaceSearchers(L);
    OpenStringFunctions(L);
    OpenTableFunctions(L);
    OpenCoroutineFunctions(L);
    ProtectFileHandles(L);
    lua_register(L, "unpack", SafeUnpack);
    lua_register(L, "xpcall", SafeXPCall);
    lua_register(L, "collectgarbage", CollectGarbage);
    lua_register(L, "load", SafeLoad);
    lua_register(L, "loadstring", SafeLoadString);
    lua_register(L, "loadfile", SafeLoadFile);
    lua_register(L, "dofile", SafeDoFile);
}

} // namespace Lua
