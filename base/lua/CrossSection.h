#pragma once

#include "base/lua/ScriptClass.h"

#include <vtkNew.h>

#include <string>

class vtkImageData;

namespace Lua {

// Script class "CrossSection": the picture of one cross section as it was
// when the script took it; later model changes do not alter it.
class CrossSection : public WrapperBase {
public:
    static constexpr char className[] = "CrossSection";
    static const Method<CrossSection> methods[];

    explicit CrossSection(lua_State* L = nullptr);
    ~CrossSection() override;

    bool IsValid() override;

    // Copies image; direction is kept as the script wrote it.
    void Take(vtkImageData* image, const std::string& direction, int position);
    vtkImageData* GetImage() const { return image_; }

    // Both return true when the whole file was written; a failure is logged
    // and leaves an existing file untouched.
    int SaveToPNG(lua_State* L);
    int SaveToVTK(lua_State* L);
    int GetBitmap(lua_State* L);
    int Direction(lua_State* L);
    int New(lua_State* L);

private:
    // Writes through writeFile and pushes the outcome for the script.
    int Save(lua_State* L, const char* method, std::string (CrossSection::*writeFile)(const std::string&));
    // Empty when written; otherwise why not.
    std::string WritePng(const std::string& path);
    std::string WriteVtk(const std::string& path);

    std::string direction_;
    vtkNew<vtkImageData> image_;
    int position_ = 0;
};

} // namespace Lua
