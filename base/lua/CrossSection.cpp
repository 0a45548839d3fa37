/*
 * Holds one cross-section image for a script and turns it into a PNG file, a VTK file or a Bitmap
 * object. Take fills the object with a deep copy, and the script methods then work from that copy
 * alone. Both save methods run through Save, which takes the path from Lua, has a member writer
 * produce the file and pushes the outcome. GetBitmap instead converts the pixels in memory and
 * hands them to a new Bitmap.
 */
#include "base/lua/CrossSection.h"

#include "base/lua/Bitmap.h"
#include "base/lua/GuiConnector.h"
#include "base/lua/SafeWrite.h"
#include "base/vis/VtkWriterFile.h"

#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkStructuredPointsWriter.h>
#include <vtkType.h>

#include <wx/image.h>

#include <cstdlib>
#include <cstring>

namespace Lua {

const Method<CrossSection> CrossSection::methods[] = {
    {"SaveToPNG", &CrossSection::SaveToPNG},
    {"SaveToVTK", &CrossSection::SaveToVTK},
    {"GetBitmap", &CrossSection::GetBitmap},
    {"Direction", &CrossSection::Direction},
    {"new", &CrossSection::New},
    {nullptr, nullptr},
};

CrossSection::CrossSection(lua_State* L) : WrapperBase(L ? GlobalGuiConnector.load() : nullptr) {}

CrossSection::~CrossSection() = default;

// Logs the failure itself, so callers just return without pushing anything.
bool CrossSection::IsValid() {
    if (WrapperBase::IsValid())
        return true;
    Error("Lua::CrossSection: invalid object state!");
    return false;
}

void CrossSection::Take(vtkImageData* image, const std::string& direction, int position) {
    image_->DeepCopy(image);
    direction_ = direction;
    position_ = position;
}

// The script gets no value for an invalid object, but false plus a log entry when writing fails.
int CrossSection::Save(lua_State* L, const char* method,
                       std::string (CrossSection::*writeFile)(const std::string&)) {
    if (!IsValid())
        return 0;
    std::size_t length = 0;
    // Comes before the std::string is built, because a Lua argument error leaves by longjmp and
    // would skip its destructor.
    const char* text = luaL_checklstring(L, 1, &length);
    const std::string path(text, length);
    const std::string error = WriteScriptFile(
        path, [this, writeFile](const std::string& target) { return (this->*writeFile)(target); });
    if (!error.empty())
        Error(wxString::Format("Lua::CrossSection::%s: failed to write file! (%s) %s", method,
                               wxString::FromUTF8(path), wxString::FromUTF8(error)));
    lua_pushboolean(L, error.empty());
    return 1;
}

std::string CrossSection::WritePng(const std::string& path) {
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(image_);
    return WriteWithVtk(*writer, path);
}

std::string CrossSection::WriteVtk(const std::string& path) {
    vtkNew<vtkStructuredPointsWriter> writer;
    writer->SetInputData(image_);
    // The data section is written as raw bytes instead of VTK's default ASCII numbers.
    writer->SetFileTypeToBinary();
    return WriteWithVtk(*writer, path);
}

int CrossSection::SaveToPNG(lua_State* L) { return Save(L, "SaveToPNG", &CrossSection::WritePng); }

int CrossSection::SaveToVTK(lua_State* L) { return Save(L, "SaveToVTK", &CrossSection::WriteVtk); }

int CrossSection::GetBitmap(lua_State* L) {
    if (!IsValid())
        return 0;
    int extent[6];
    image_->GetExtent(extent);
    // Only a single slice fits a bitmap, so the first and last z index must be equal.
    if (extent[5] - extent[4] > 0)
        throw ScriptError("Lua::CrossSection::GetBitmap: invalid data dimension!");
    const int components = image_->GetNumberOfScalarComponents();
    // Only bytes can be read as colours; other scalar types would be read
    // past their end or as garbage.
    if ((components != 3 && components != 4) || image_->GetScalarType() != VTK_UNSIGNED_CHAR)
        throw ScriptError("Lua::CrossSection::GetBitmap: invalid data format!");
    // Extents are inclusive: 0 to 199 gives 200 pixels, hence 600 bytes per row. The subtraction
    // is done in long long so that it cannot overflow int.
    const long long width = static_cast<long long>(extent[1]) - extent[0] + 1;
    const long long height = static_cast<long long>(extent[3]) - extent[2] + 1;
    if (width <= 0 || height <= 0)
        return 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // Must come from malloc, as wxImage releases its data with free.
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * static_cast<std::size_t>(height)));
    if (!pixels)
        throw ScriptError("Lua::CrossSection::GetBitmap: failed to get data!");
    unsigned char* target = pixels;
    for (int y = extent[2]; y <= extent[3]; ++y) {
        const auto* source =
            static_cast<const unsigned char*>(image_->GetScalarPointer(extent[0], y, extent[4]));
        if (!source) {
            // No wxImage owns the buffer yet, so it has to be released before the throw.
            std::free(pixels);
            throw ScriptError("Lua::CrossSection::GetBitmap: failed to get data!");
        }
        // With four components the source moves on by 4 bytes and the target by 3, which drops the
        // alpha byte.
        for (long long x = 0; x < width; ++x, source += components, target += 3)
            std::memcpy(target, source, 3);
    }
    // The image owns the malloc'ed buffer from here on.
    wxImage picture(static_cast<int>(width), static_cast<int>(height), pixels);
    auto* bitmap = static_cast<Bitmap*>(CreateObject(L, Bitmap::className));
    // Image rows run bottom to top, picture rows top to bottom.
    bitmap->SetImage(picture.Mirror(false));
    return 1;
}

int CrossSection::Direction(lua_State* L) {
    lua_pushlstring(L, direction_.data(), direction_.size());
    return 1;
}

int CrossSection::New(lua_State*) { return 0; }

} // namespace Lua
