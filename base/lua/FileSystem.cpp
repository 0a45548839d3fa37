/*
 * Answers a script's questions about files and folders by turning its path into a wxString, asking
 * wxWidgets and pushing one result. The two listings first gather UTF-8 strings in a vector and
 * build the Lua table from it at the end, through PushList. Both watch the state's stop reason
 * while they walk and leave a stopped run by throwing ScriptError.
 */
#include "base/lua/FileSystem.h"

#include "base/lua/DirTraverser.h"
#include "base/lua/GuiConnector.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>
#include <vector>

namespace Lua {
namespace {

// A number passes too, since luaL_checkstring converts it; a missing argument or another type
// raises a Lua error.
wxString PathArgument(lua_State* L, int index) { return wxString::FromUTF8(luaL_checkstring(L, index)); }

// A listing of a huge folder tree runs in C, where Lua's hook cannot end it.
void ThrowIfStopped(lua_State* L) {
    if (const char* reason = State::Of(L).StopReason())
        throw ScriptError(reason);
}

int PushList(lua_State* L, const std::vector<std::string>& items) {
    lua_createtable(L, static_cast<int>(items.size()), 0);
    int index = 0;
    for (const std::string& item : items) {
        lua_pushlstring(L, item.data(), item.size());
        // Raised before use because Lua arrays start at 1: two items land at 1 and 2.
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

} // namespace

const Method<FileSystem> FileSystem::methods[] = {
    {"FileExists", &FileSystem::FileExists},
    {"FolderExists", &FileSystem::FolderExists},
    {"CreateFolder", &FileSystem::CreateFolder},
    {"GetFileList", &FileSystem::GetFileList},
    {"GetRecursiveFolderList", &FileSystem::GetRecursiveFolderList},
    {"new", &FileSystem::New},
    {nullptr, nullptr},
};

// A null state, the default, leaves the object without a connector until SetConnector is called.
FileSystem::FileSystem(lua_State* L) : WrapperBase(L ? GlobalGuiConnector.load() : nullptr) {}

int FileSystem::FileExists(lua_State* L) {
    lua_pushboolean(L, wxFileExists(PathArgument(L, 1)));
    return 1;
}

int FileSystem::FolderExists(lua_State* L) {
    lua_pushboolean(L, wxDirExists(PathArgument(L, 1)));
    return 1;
}

int FileSystem::CreateFolder(lua_State* L) {
    const wxString path = PathArgument(L, 1);
    // A failure is the script's answer, not a message for the user.
    wxLogNull quiet;
    lua_pushboolean(L, wxMkdir(path, 0777));
    return 1;
}

int FileSystem::GetFileList(lua_State* L) {
    const wxString folder = PathArgument(L, 1);
    // Without a pattern every file is listed: "*.*" means that on Windows,
    // but here it would leave out the names without a dot.
    const wxString pattern =
        lua_type(L, 2) == LUA_TSTRING ? wxString::FromUTF8(lua_tostring(L, 2)) : wxString();
    std::vector<std::string> names;
    if (wxDir::Exists(folder)) {
        wxLogNull quiet;
        wxDir dir(folder);
        wxString name;
        // GetFirst runs only if the folder opened, so an unreadable one gives an empty table.
        for (bool found = dir.IsOpened() && dir.GetFirst(&name, pattern, wxDIR_FILES); found;
             found = dir.GetNext(&name)) {
            ThrowIfStopped(L);
            names.push_back(name.utf8_string());
        }
    }
    return PushList(L, names);
}

int FileSystem::GetRecursiveFolderList(lua_State* L) {
    const wxString folder = PathArgument(L, 1);
    std::vector<std::string> paths;
    if (wxFileName::DirExists(folder)) {
        wxLogNull quiet;
        wxArrayString folders;
        DirTraverser traverser(folders, [L] { return State::Of(L).StopReason() != nullptr; });
        wxDir(folder).Traverse(traverser, wxEmptyString, wxDIR_DIRS | wxDIR_NO_FOLLOW);
        // A stop ends Traverse early without an error; unless it is asked for again here, the
        // partial list would pass for a full one.
        ThrowIfStopped(L);
        for (const wxString& path : folders)
            paths.push_back(path.utf8_string());
    }
    return PushList(L, paths);
}

int FileSystem::New(lua_State*) { return 0; }

} // namespace Lua
