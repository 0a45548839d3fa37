/*
 * Names the files of an export and writes images to them. A job derives one path per selected view
 * from its settings, can test these paths for existing entries beforehand, and hands the same
 * settings to the factory for the export itself. Writing and name checking are static and work on
 * their arguments alone.
 */
#include "base/export/ImageFactory.h"

#include "base/vis/VtkWriterFile.h"
#include "common/Log.h"

#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkImageWriter.h>
#include <vtkJPEGWriter.h>
#include <vtkPNGWriter.h>
#include <wx/dir.h>
#include <wx/log.h>

#include <algorithm>
#include <string>

namespace {

constexpr const char* tag = "ImageFactory";

// A type is matched as a whole although its values are single bits: 3, Png and Jpeg together,
// yields null, which WriteImage answers with false.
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

} // namespace

bool ImageFactory::Job::GetTargetFileNames(std::map<int, wxFileName>& targets) const {
    const wxString* extension = factory_->GetImageExtension(settings_.imageType);
    if (!extension || !IsValidFileName(settings_.baseName))
        return false;
    // Layout2D is not a view, so its bit adds nothing. Views of 5, for example, add the keys 1 and
    // 4, CrossSectionX and TopView.
    for (int view : {CrossSectionX, CrossSectionY, TopView, EMSensor, Current2D, Current3D})
        if ((settings_.views & view) != 0)
            targets[view] = wxFileName(settings_.folder, settings_.baseName + "_" +
                                                             *factory_->GetViewName(view) + "." + *extension);
    return true;
}

bool ImageFactory::Job::TargetsExist() const {
    std::map<int, wxFileName> targets;
    // The result can be ignored: an invalid name or type leaves the map empty, and the answer is
    // then false.
    GetTargetFileNames(targets);
    // A folder or link of a target's name counts too: the write would fail or
    // go elsewhere, and the user is to hear of it first.
    return std::any_of(targets.begin(), targets.end(),
                       [](const auto& t) { return t.second.Exists(wxFILE_EXISTS_ANY); });
}

bool ImageFactory::Job::Run() {
    // Held until the return so that wxWidgets logs no messages of its own, such as for a folder
    // that cannot be opened.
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
    writer->SetInputData(image);
    const std::string error = WriteWithVtk(*writer, target.GetFullPath().utf8_string());
    if (error.empty())
        return target.FileExists();
    Log::Stream record(Log::error, tag);
    if (writer->GetErrorCode() != 0)
        record << "vtkImageWriter::Write() failed with error code " << writer->GetErrorCode() << ": ";
    record << error;
    return false;
}

bool ImageFactory::IsValidFileName(const wxString& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    const wxString forbidden = "\\/:*?\"<>|";
    // Control characters are compared by code, the rest looked up: a tab (9) or the slash in "a/b"
    // fails, while "scan 1" passes.
    for (wxUniChar c : name)
        if (c < 0x20 || c == 0x7f || forbidden.Find(c) != wxNOT_FOUND)
            return false;
    return true;
}
