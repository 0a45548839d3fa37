#pragma once

#include "base/lua/ScriptClass.h"

#include <wx/image.h>

#include <string>

namespace Lua {

// Script class "Bitmap": a picture, a screenshot or a converted cross
// section, that a script saves. Held as an image, so no display is needed.
class Bitmap : public WrapperBase {
public:
    static constexpr char className[] = "Bitmap";
    static const Method<Bitmap> methods[];

    explicit Bitmap(lua_State* L = nullptr);

    void SetImage(wxImage image) { image_ = std::move(image); }
    const wxImage& GetImage() const { return image_; }

    int GetWidth(lua_State* L);
    int GetHeight(lua_State* L);
    // true when the whole picture was written; a failure is logged and leaves
    // an existing file untouched.
    int SaveToPNG(lua_State* L);
    int New(lua_State* L);

private:
    // Empty when written; otherwise why not.
    std::string WritePng(const std::string& target) const;

    wxImage image_;
};

} // namespace Lua
