#include "base/lua/FileFunctions.h"

#include "base/lua/ReadFunctions.h"
#include "base/lua/RegularFile.h"

#include <lua.hpp>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Lua {
namespace {

// The open(2) flags of a C library mode ("r", "w+", "ab", "rt", ...) read as
// the C library reads it: the first letter and a "+" count, "x" makes a new
// file only, other letters are passed over; false for a first letter fopen
// does not know.
bool FlagsOfMode(const char* mode, int& flags) {
    switch (mode[0]) {
    case 'r':
        flags = O_RDONLY;
        break;
    case 'w':
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    for (const char* c = mode + 1; *c && *c != ','; ++c) {
        if (*c == '+')
            flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
        else if (*c == 'x' && mode[0] != 'r')
            flags |= O_EXCL;
    }
    return true;
}

// Pushes a Lua file handle of path opened in mode, as io.open makes one, and
// true; or, when it cannot be opened, the message "path: reason" and false,
// with errno set. The calling function carries the io library's environment,
// which the handle takes and which closes it.
bool PushFile(lua_State* L, const char* path, const char* mode) {
    auto** slot = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *slot = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    int flags = 0;
    FileRefusal refusal = FileRefusal::None;
    int error = EINVAL;
    if (FlagsOfMode(mode, flags)) {
        FileDescriptor file = OpenRegularFile(path, flags, refusal);
        error = refusal != FileRefusal::None ? EPERM : errno;
        if (file.IsOpen()) {
            // The stream takes the descriptor over; "w" truncated it already.
            *slot = ::fdopen(file.Get(), mode);
            error = errno;
            if (*slot)
                static_cast<void>(file.Release());
        }
    }
    if (*slot)
        return true;
    lua_pop(L, 1);
    lua_pushfstring(L, "%s: %s", path,
                    refusal != FileRefusal::None ? RefusalText(refusal) : std::strerror(error));
    errno = error;
    return false;
}

// Lua's failure result: nil, the message on top of the stack and a number.
int Failure(lua_State* L, int error) {
    lua_pushnil(L);
    lua_insert(L, -2);
    lua_pushinteger(L, error);
    return 3;
}

int Open(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    if (PushFile(L, path, mode))
        return 1;
    return Failure(L, errno);
}

// Without a name, the lines of the default input, which the io library keeps
// at 1 in its environment.
int Lines(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_rawgeti(L, LUA_ENVIRONINDEX, 1);
        lua_getfield(L, 1, "lines");
        lua_insert(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    const char* path = luaL_checkstring(L, 1);
    if (!PushFile(L, path, "r"))
        return luaL_argerror(L, 1, lua_tostring(L, -1));
    PushLineIterator(L, lua_gettop(L), true);
    return 1;
}

// io.input and io.output with a file name open it here and hand the handle to
// Lua's own (upvalue 1); everything else goes to Lua's own unchanged.
int DefaultFile(lua_State* L, const char* mode) {
    if (!lua_isnoneornil(L, 1) && lua_tostring(L, 1)) {
        if (!PushFile(L, lua_tostring(L, 1), mode))
            return luaL_argerror(L, 1, lua_tostring(L, -1));
        lua_replace(L, 1);
    }
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, 1);
    return 1;
}

int Input(lua_State* L) { return DefaultFile(L, "r"); }

int Output(lua_State* L) { return DefaultFile(L, "w"); }

// os.remove and os.rename (upvalue 1) leave devices, pipes and sockets and
// the kernel's files alone.
bool EntryAllowed(lua_State* L, int index) {
    const char* path = luaL_checkstring(L, index);
    const FileRefusal refusal = RefusedEntry(path);
    if (refusal == FileRefusal::None)
        return true;
    lua_pushfstring(L, "%s: %s", path, RefusalText(refusal));
    return false;
}

int CallOriginal(lua_State* L) {
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

int Remove(lua_State* L) {
    if (!EntryAllowed(L, 1))
        return Failure(L, EPERM);
    return CallOriginal(L);
}

int Rename(lua_State* L) {
    luaL_checkstring(L, 2);
    if (!EntryAllowed(L, 1) || !EntryAllowed(L, 2))
        return Failure(L, EPERM);
    return CallOriginal(L);
}

// Replaces table[name] with function, which gets the original as upvalue 1
// and, for the handles it makes, the io library's environment.
void Replace(lua_State* L, const char* table, const char* name, lua_CFunction function, int environment) {
    lua_getglobal(L, table);
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, function, 1);
    lua_pushvalue(L, environment);
    lua_setfenv(L, -2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

} // namespace

void OpenFileFunctions(lua_State* L) {
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "open");
    lua_getfenv(L, -1);
    const int environment = lua_gettop(L);
    Replace(L, "io", "open", &Open, environment);
    Replace(L, "io", "lines", &Lines, environment);
    Replace(L, "io", "input", &Input, environment);
    Replace(L, "io", "output", &Output, environment);
    Replace(L, "os", "remove", &Remove, environment);
    Replace(L, "os", "rename", &Rename, environment);
    lua_pop(L, 3);
}

} // namespace Lua
