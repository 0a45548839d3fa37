#include "base/lua/Bitmap.h"

#include "base/lua/GuiConnector.h"
#include "base/lua/SafeWrite.h"
#include "common/AtomicFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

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
    const std::string error =
        image_.IsOk() ? WriteScriptFile(path, [this](const std::string& target) { return WritePng(target); })
                      : std::string("the bitmap holds no picture");
    if (!error.empty())
        Error("Lua::Bitmap::SaveToPNG: failed to write file! (" + wxString::FromUTF8(path) + ") " +
              wxString::FromUTF8(error));
    lua_pushboolean(L, error.empty());
    return 1;
}

// The PNG handler does not look at what its stream says of a write: it
// encodes into memory, and the file is written where every failure is seen.
std::string Bitmap::WritePng(const std::string& target) const {
    wxMemoryOutputStream png;
    {
        // wx would show its own message box or log line.
        const wxLogNull quiet;
        if (!image_.SaveFile(png, wxBITMAP_TYPE_PNG))
            return "the picture cannot be encoded as PNG";
    }
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    return WriteWholeFile(target, bytes);
}

int Bitmap::New(lua_State*) { return 0; }

} // namespace Lua
