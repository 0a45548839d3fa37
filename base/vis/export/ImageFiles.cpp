#include "base/vis/export/ImageFactory.h"

#include "common/Log.h"

#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkImageWriter.h>
#include <vtkJPEGWriter.h>
#include <vtkPNGWriter.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* tag = "ImageFactory";

vtkSmartPointer<vtkImageWriter> WriterFor(int imageType) {
    switch (imageType) {
    case ImageFactory::Png:
        return vtkSmartPointer<vtkPNGWriter>::New();
    case ImageFactory::Jpeg:
        return vtkSmartPointer<vtkJPEGWriter>::New();
    case ImageFactory::Bmp:
        return vtkSmartPointer<vtkBMPWriter>::New();
    default:
        return nullptr;
    }
}

// The process's file-creation mask, read without changing it; the common
// 022 where the kernel does not tell.
std::filesystem::perms CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:")) {
            unsigned mask = 0;
            const std::string digits = line.substr(line.find_first_not_of(" \t", 6));
            if (std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8).ec == std::errc())
                return static_cast<std::filesystem::perms>(mask);
        }
    return static_cast<std::filesystem::perms>(022);
}

// Removes the temporary file unless it was moved onto its target.
class TempImageFile {
public:
    // Created exclusively beside the target; empty when that failed.
    explicit TempImageFile(const wxFileName& target) {
        // wx would log the failure through its own log target; it is logged here.
        const wxLogNull quiet;
        path_ = wxFileName::CreateTempFileName(target.GetPathWithSep());
        // A temporary file is private; the picture it becomes is not.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::permissions(
                path_.utf8_string(),
                (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                 std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                 std::filesystem::perms::others_read | std::filesystem::perms::others_write) &
                    ~CreationMask(),
                ignored);
    }
    ~TempImageFile() {
        if (!path_.empty()) {
            const wxLogNull quiet;
            wxRemoveFile(path_);
        }
    }
    TempImageFile(const TempImageFile&) = delete;
    TempImageFile& operator=(const TempImageFile&) = delete;

    const wxString& Path() const { return path_; }
    bool MoveOnto(const wxFileName& target) {
        const wxLogNull quiet;
        if (!wxRenameFile(path_, target.GetFullPath(), true))
            return false;
        path_.clear();
        return true;
    }

private:
    wxString path_;
};

} // namespace

bool ImageFactory::Job::GetTargetFileNames(std::map<int, wxFileName>& targets) const {
    const wxString* extension = factory_->GetImageExtension(settings_.imageType);
    if (!extension || !IsValidFileName(settings_.baseName))
        return false;
    for (int view : {CrossSectionX, CrossSectionY, TopView, EMSensor, Current2D, Current3D})
        if ((settings_.views & view) != 0)
            targets[view] = wxFileName(settings_.folder, settings_.baseName + "_" +
                                                             *factory_->GetViewName(view) + "." + *extension);
    return true;
}

bool ImageFactory::Job::TargetsExist() const {
    std::map<int, wxFileName> targets;
    GetTargetFileNames(targets);
    // A folder or link of a target's name counts too: the write would fail or
    // go elsewhere, and the user is to hear of it first.
    return std::any_of(targets.begin(), targets.end(),
                       [](const auto& t) { return t.second.Exists(wxFILE_EXISTS_ANY); });
}

bool ImageFactory::Job::Run() {
    const wxLogNull quiet;
    const wxDir folder(settings_.folder);
    return factory_->ExportViews(settings_.views, folder, settings_.baseName, settings_.width,
                                 settings_.height, settings_.imageType);
}

bool ImageFactory::WriteImage(vtkImageData* image, const wxFileName& target, int imageType) {
    vtkSmartPointer<vtkImageWriter> writer = WriterFor(imageType);
    if (!image || image->GetNumberOfPoints() == 0 || !writer)
        return false;
    // The writers report no error for other scalar types, but write a
    // broken file.
    if (image->GetScalarType() != VTK_UNSIGNED_CHAR) {
        Log::Stream(Log::error, tag) << "not an 8-bit image: " << image->GetScalarTypeAsString();
        return false;
    }
    TempImageFile temp(target);
    if (temp.Path().empty()) {
        Log::Stream(Log::error, tag) << "cannot create a temporary file in "
                                     << target.GetPathWithSep().utf8_string();
        return false;
    }
    writer->SetFileName(temp.Path().utf8_string().c_str());
    writer->SetInputData(image);
    writer->Write();
    if (writer->GetErrorCode() != 0) {
        Log::Stream(Log::error, tag) << "vtkImageWriter::Write() failed with error code "
                                     << writer->GetErrorCode();
        return false;
    }
    if (!temp.MoveOnto(target)) {
        Log::Stream(Log::error, "wxRenameFile") << "failed";
        return false;
    }
    return target.FileExists();
}

bool ImageFactory::IsValidFileName(const wxString& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    const wxString forbidden = "\\/:*?\"<>|";
    for (wxUniChar c : name)
        if (c < 0x20 || c == 0x7f || forbidden.Find(c) != wxNOT_FOUND)
            return false;
    return true;
}
