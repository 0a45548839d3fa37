#include "base/lua/Bitmap.h"

#include "base/lua/GuiConnector.h"
#include "base/lua/SafeWrite.h"

#include <wx/log.h>

namespace Lua {

const Method<Bitmap> Bitmap::methods[] = {
    {"GetWidth", &Bitmap::GetWidth},
    {"GetHeight", &Bitmap::GetHeight},
    {"SaveToPNG", &Bitmap::SaveToPNG},
    {"new", &Bitmap::New},
    {nullptr, nullptr},
};

Bitmap::Bitmap(lua_State* L) : WrapperBase(L ? GlobalGuiConnector.load() : nullptr) {}

int Bitmap::GetWidth(lua_State* L) {
    lua_pushinteger(L, image_.IsOk() ? image_.GetWidth() : 0);
    return 1;
}

int Bitmap::GetHeight(lua_State* L) {
    lua_pushinteger(L, image_.IsOk() ? image_.GetHeight() : 0);
    return 1;
}

int Bitmap::SaveToPNG(lua_State* L) {
    if (!IsValid())
        return 0;
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const std::string path(text, length);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const bool written = image_.IsOk() && WriteThroughTemporary(path, [this](const std::string& temporary) {
                             // wx would show its own message box or log line.
                             const wxLogNull quiet;
                             return image_.SaveFile(wxString::FromUTF8(temporary), wxBITMAP_TYPE_PNG);
                         });
    if (!written)
        Error("Lua::Bitmap::SaveToPNG: failed to write file! (" + wxString::FromUTF8(path) + ")");
    lua_pushboolean(L, written);
    return 1;
}

int Bitmap::New(lua_State*) { return 0; }

} // namespace Lua
