#pragma once

// What the image export tests share: a model with a generated scan opened,
// the EM sensor module switched on for the test's duration, and folder
// listings.

#include "tests/base/model/GeneratedScans.h"

#include "base/export/ImageFactory.h"
#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "common/AppModules.h"
#include "tests/support/Capture.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkImageData.h>
#include <vtkOutputWindow.h>
#include <wx/dir.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace ExportTest {

// Small scans with EM records, made once per test program.
inline const char* const ImageScan = "--kind 4x4 --ascans 150 --samples 64";
inline const char* const QuickScan = "--kind quick --ascans 100 --samples 64 --start Left-Right";

inline std::set<std::string> Listing(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// What ImageMagick makes of a file: "FORMAT WIDTH HEIGHT".
inline std::string Identify(const std::filesystem::path& path) {
    return KdTest::CommandOutput("identify -format '%m %w %h' " + KdTest::ShellQuoted(path.string()) +
                                 " 2>/dev/null");
}

// An RGB picture of a single colour.
inline vtkSmartPointer<vtkImageData> Picture(int width, int height, unsigned char value = 200) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(width, height, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    std::fill_n(p, 3 * width * height, value);
    return image;
}

class ExportTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        previousWriter_ = Log::SetWriter(writer, false);
        vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
        modules.SetAvailable(App::ModuleId::KD700_EM_DATA, true);
        modules.SetEnabled(App::ModuleId::KD700_EM_DATA, true);
    }
    void TearDown() override {
        modules.SetAvailable(App::ModuleId::KD700_EM_DATA, false);
        if (previousWriter_)
            Log::SetWriter(previousWriter_, false);
        else
            Log::ResetWriter();
    }
    void Open(const char* options, const std::string& name = "") {
        std::string path = ModelTest::GeneratedScans::Get(options);
        if (!name.empty()) {
            const std::filesystem::path copy = scans.Path(name);
            std::filesystem::copy_file(path, copy);
            path = copy.string();
        }
        model.OpenScan(path, true);
    }
    ImageFactory::ExportSettings Settings(int views, int type = ImageFactory::Png) const {
        ImageFactory::ExportSettings settings;
        settings.views = views;
        settings.folder = wxString::FromUTF8(folder.Path().string());
        settings.baseName = "scan01";
        settings.width = 640;
        settings.height = 480;
        settings.imageType = type;
        return settings;
    }
    bool Export(int views, const std::string& folderPath, const wxString& baseName, int type,
                ImageFactory& factory) {
        const wxDir dir(wxString::FromUTF8(folderPath));
        return factory.ExportViews(views, dir, baseName, 640, 480, type);
    }
    std::vector<std::string> Texts(const std::string& tag) const {
        std::vector<std::string> texts;
        for (const auto& r : writer->records)
            if (r.tag == tag)
                texts.push_back(r.text);
        return texts;
    }

    std::shared_ptr<KdTest::RecordingWriter> writer = std::make_shared<KdTest::RecordingWriter>();
    App::Modules& modules = App::Modules::GetInstance();
    KdTest::TempFolder scans{"export-scans"};
    KdTest::TempFolder folder{"export-out"};
    Model model;

private:
    std::shared_ptr<Log::Writer> previousWriter_;
};

} // namespace ExportTest
