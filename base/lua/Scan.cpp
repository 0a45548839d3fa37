/*
 * Loads a scan file into the document a script object holds, and gives that document's metadata
 * back to the script as JSON text.
 */
#include "base/lua/Scan.h"

#include "base/lua/GuiConnector.h"
#include "base/lua/RegularFile.h"
#include "base/scan/Scan.h"
#include "common/Exception.h"
#include "common/JsonText.h"

namespace Lua {

// No "new" entry: Scan:new() constructs, as Scan() does.
const Method<Scan> Scan::methods[] = {
    {"ReadHdfFile", &Scan::ReadHdfFile},
    {"ReadScanFile", &Scan::ReadScanFile},
    {"GetMetaData", &Scan::GetMetaData},
    {nullptr, nullptr},
};

Scan::Scan(lua_State*) : WrapperBase(GlobalGuiConnector.load()), document_(std::make_shared<HDF::Scan>()) {}

Scan::~Scan() = default;

// A null document fails here, so the methods below dereference document_ unchecked; a read is
// refused then too and cannot fill the gap.
bool Scan::IsValid() {
    if (document_ && WrapperBase::IsValid())
        return true;
    Error("Lua::Scan: invalid object state!");
    return false;
}

int Scan::ReadHdfFile(lua_State* L) { return ReadScanFile(L); }

int Scan::ReadScanFile(lua_State* L) {
    if (!IsValid())
        return 0;
    std::size_t size = 0;
    // A wrong argument raises its Lua error here, before a std::string exists whose destructor the
    // jump could skip.
    const char* text = luaL_checklstring(L, 1, &size);
    const std::string path(text, size);
    const std::string invalid = "Lua::Scan::ReadScanFile: invalid file! (" + path + ")";
    if (const FileRefusal refusal = RefusedReadPath(path.c_str()); refusal != FileRefusal::None)
        throw ScriptError(invalid + "\n" + path + ": " + RefusalText(refusal));
    auto document = std::make_shared<HDF::Scan>();
    try {
        document->Open(path, true, false);
    } catch (const Exception& e) {
        std::string message = invalid;
        if (e.HasMessage())
            message += std::string("\n") + e.what();
        // The catch-all below does not take what a sibling handler throws, so this reason reaches
        // the caller.
        throw ScriptError(message);
    } catch (...) {
        throw ScriptError("Lua::Scan::ReadScanFile: failed to read file! (" + path + ")");
    }
    // Other holders of the old document's shared_ptr keep it alive and unchanged.
    document_ = std::move(document);
    return 0;
}

int Scan::GetMetaData(lua_State* L) {
    if (!IsValid())
        return 0;
    const std::string text = ToStyledJson(document_->MetaData);
    // Lua copies the bytes, so text may go out of scope.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

} // namespace Lua
