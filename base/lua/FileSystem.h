#pragma once

#include "base/lua/ScriptClass.h"

namespace Lua {

// Script class "FileSystem": tests, creates and lists files and folders.
// Paths are UTF-8; failures show only in the results (false, an empty table).
class FileSystem : public WrapperBase {
public:
    static constexpr char className[] = "FileSystem";
    static const Method<FileSystem> methods[];

    explicit FileSystem(lua_State* L = nullptr);

    int FileExists(lua_State* L);
    int FolderExists(lua_State* L);
    // One folder level, permissions 0777 before the umask.
    int CreateFolder(lua_State* L);
    // The names of the plain, visible files that match the pattern (every
    // file unless a second argument is given), in the order the system lists
    // them.
    int GetFileList(lua_State* L);
    // Every visible folder below the given one, as full paths, each before
    // the folders inside it. Links are not followed, so a link loop ends.
    int GetRecursiveFolderList(lua_State* L);
    int New(lua_State* L);
};

} // namespace Lua
