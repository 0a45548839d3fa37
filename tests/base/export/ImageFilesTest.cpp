// Without a display: file names, target checks, cut-outs, writing image files
// and the exports that must fail before anything is rendered.

#include "tests/base/export/ExportTestSupport.h"

#include "base/export/CompositeView.h"
#include "base/export/ExtentBox.h"
#include "tests/support/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <wx/init.h>
#include <wx/translation.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using namespace ExportTest;
using KdTest::ReadFile;

namespace {

// Bytes that are a picture in no format, put at a target before a write. Finding them again shows
// that the target was left alone; a file that Identify recognises shows that they were replaced.
const std::string existing = "old picture bytes";

} // namespace

// A name has to be one path component that other systems accept too. A leading dot passes if more
// than dots follows, and text beyond ASCII passes; separators of both kinds, colons, wildcards,
// quotes and control characters up to DEL do not.
TEST(ImageFileNames, RefusesWhatWouldLeaveTheFolderOrNotTravel) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"scan01", true},   {".hidden", true},    {"Grüße 1", true},  {"", false},     {".", false},
        {"..", false},      {"../x", false},      {"a/b", false},     {"a\\b", false}, {"c:", false},
        {"a*b", false},     {"a?", false},        {"\"q\"", false},   {"<a>", false},  {"a|b", false},
        {"tab\tin", false}, {"line\nend", false}, {"del\x7f", false},
    };
    // The table holds UTF-8, so the conversion is spelt out: the implicit one follows the locale
    // and could lose the umlauts of "Grüße 1".
    for (const auto& c : cases)
        EXPECT_EQ(ImageFactory::IsValidFileName(wxString::FromUTF8(c.name)), c.valid) << c.name;
}

TEST(ExtentBoxes, NormaliseTruncateAndClamp) {
    const ExtentBox swapped(5, 1, 7, 3, 0, 0);
    // The six values are three pairs of minimum and maximum, and each pair is ordered by itself:
    // 5, 1 becomes 1, 5 and 7, 3 becomes 3, 7.
    EXPECT_EQ(std::vector<int>(swapped.Data(), swapped.Data() + 6), (std::vector<int>{1, 5, 3, 7, 0, 0}));
    // Truncation goes towards zero, not down: -1.7 gives -1, where rounding down would give -2.
    // The second pair becomes 10, 3 and is then ordered to 3, 10.
    const ExtentBox truncated(std::array<double, 6>{-1.7, 2.9, 10.99, 3.2, 0.0, 0.0});
    EXPECT_EQ(std::vector<int>(truncated.Data(), truncated.Data() + 6),
              (std::vector<int>{-1, 2, 3, 10, 0, 0}));
    // Empty 2D bounds run from 1e299 down to -1e299.
    const ExtentBox empty(std::array<double, 6>{1e299, -1e299, 1e299, -1e299, 1e299, -1e299});
    // C++ defines no conversion to int for a double beyond its range, so such values have to be
    // limited before the cast. Ordering the pair afterwards puts the smallest int first, and the
    // empty bounds end up as the widest possible range.
    EXPECT_EQ(empty[0], std::numeric_limits<int>::min());
    EXPECT_EQ(empty[1], std::numeric_limits<int>::max());
    const ExtentBox limit(0, 639, 0, 479, 0, 0);
    // Each axis is cut by itself: x from -20..700 to 0..639 and z from -3..3 to 0..0, while y at
    // 100..200 lies inside the limit and stays.
    const ExtentBox clamped = ExtentBox(-20, 700, 100, 200, -3, 3).Intersect(limit);
    EXPECT_EQ(std::vector<int>(clamped.Data(), clamped.Data() + 6),
              (std::vector<int>{0, 639, 100, 200, 0, 0}));
    // A box wholly outside collapses onto the nearest edge: 800..900 becomes 639..639 and 500..600
    // becomes 479..479. The result still spans one pixel per axis instead of being empty or
    // reversed.
    const ExtentBox outside = ExtentBox(800, 900, 500, 600, 0, 0).Intersect(limit);
    EXPECT_EQ(std::vector<int>(outside.Data(), outside.Data() + 6),
              (std::vector<int>{639, 639, 479, 479, 0, 0}));
}

TEST(CompositeViews, CutTheExtentAndKeepTheFirstEntry) {
    // Each pixel's red value is x + 10 y.
    auto image = Picture(8, 6);
    // With x below 10 no two pixels share a value, and the largest, 7 + 50 = 57, fits a byte, so a
    // cut shifted by even one pixel is noticed.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0))[0] =
                static_cast<unsigned char>(x + 10 * y);
    CompositeView composite;
    // Both ends of a range belong to the region, so x 2..5 and y 1..3 make a cut of 4 by 3 pixels.
    const int region[6] = {2, 5, 1, 3, 0, 0};
    composite.Add(ImageFactory::TopView, image, region);
    // A second picture for a view already present is dropped. Had it replaced the first, the cut
    // checked below could not measure 4 by 3.
    composite.Add(ImageFactory::TopView, Picture(2, 2));
    // A null image adds no entry, so a caller may pass on a view that gave no picture.
    composite.Add(ImageFactory::Current2D, nullptr);
    composite.Add(ImageFactory::CrossSectionX, image);
    ASSERT_EQ(composite.GetEntries().size(), 2u);
    // Entries are ordered by view number and not by the order of adding: the cross section is 1
    // and the top view 4.
    EXPECT_EQ(composite.GetEntries().begin()->first, ImageFactory::CrossSectionX);

    vtkSmartPointer<vtkImageData> cut = composite.GetEntries().at(ImageFactory::TopView).GetCroppedImage();
    int dims[3];
    cut->GetDimensions(dims);
    EXPECT_EQ(dims[0], 4);
    EXPECT_EQ(dims[1], 3);
    // The cut keeps the coordinates of its source: its first pixel is addressed as (2, 1), not (0,
    // 0), and holds 2 + 10 = 12.
    for (int y = 1; y <= 3; ++y)
        for (int x = 2; x <= 5; ++x)
            EXPECT_EQ(static_cast<unsigned char*>(cut->GetScalarPointer(x, y, 0))[0], x + 10 * y);
    // An entry added without a region keeps the whole extent of its image.
    int whole[6];
    composite.GetEntries().at(ImageFactory::CrossSectionX).GetCroppedImage()->GetExtent(whole);
    EXPECT_EQ(std::vector<int>(whole, whole + 6), (std::vector<int>{0, 7, 0, 5, 0, 0}));
}

// Fixture for calling WriteImage directly, with no scan opened.
class ImageFiles : public ExportTestBase {};

TEST_F(ImageFiles, WritesEachTypeAndReplacesAnExistingTarget) {
    const struct {
        int type;
        const char* name;
        const char* format;
    } cases[] = {{ImageFactory::Png, "a.png", "PNG"},
                 {ImageFactory::Jpeg, "a.jpg", "JPEG"},
                 {ImageFactory::Bmp, "a.bmp", "BMP3"}};
    for (const auto& c : cases) {
        const std::string target = folder.Write(c.name, existing);
        EXPECT_TRUE(ImageFactory::WriteImage(Picture(37, 21), wxFileName(target), c.type)) << c.name;
        EXPECT_EQ(Identify(target), std::string(c.format) + " 37 21");
    }
    // Nothing but the three targets may remain; a temporary file that outlived its write would be
    // listed here.
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"a.png", "a.jpg", "a.bmp"}));
    // Pictures are not private like temporary files.
    struct stat info {};
    ASSERT_EQ(stat(folder.Path("a.png").c_str(), &info), 0);
    // umask can be read only by setting it, so the old value is put back at once. Until then the
    // whole process would create files without a mask.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 this asks for 0644, the mode of any normally created file; the 0600 usual
    // for temporary files would fail.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ImageFiles, WhatCannotBeWrittenLeavesTheTargetAndNoTemporaryFile) {
    const std::string target = folder.Write("a.png", existing);
    auto noPixels = vtkSmartPointer<vtkImageData>::New();
    auto floats = vtkSmartPointer<vtkImageData>::New();
    // Three components per pixel, as in a colour picture, so that the sample type is the only
    // thing wrong with this image.
    floats->SetDimensions(4, 4, 1);
    floats->AllocateScalars(VTK_FLOAT, 3);
    auto picture = Picture(4, 4);
    // The table borrows the images; the smart pointers above own them and outlive it.
    const struct {
        const char* behaviour;
        vtkImageData* image;
        int type;
    } cases[] = {{"no image", nullptr, ImageFactory::Png},
                 {"no pixels", noPixels, ImageFactory::Png},
                 {"unknown type", picture, 3},
                 {"not 8-bit", floats, ImageFactory::Png}};
    // One target serves all the cases, because each failure has to leave it intact for the next.
    for (const auto& c : cases) {
        EXPECT_FALSE(ImageFactory::WriteImage(c.image, wxFileName(target), c.type)) << c.behaviour;
        EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"a.png"}) << c.behaviour;
        EXPECT_EQ(ReadFile(target), existing) << c.behaviour;
    }
}

// The writers see the file-size limit as they see a full disk.
TEST_F(ImageFiles, AWriteCutShortIsLoggedWithItsReasonAndKeepsTheTarget) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{ImageFactory::Png, "a.png"}, {ImageFactory::Jpeg, "a.jpg"}, {ImageFactory::Bmp, "a.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder.Write(c.name, existing);
        // Noise, so that no format packs it below the limit.
        auto picture = Picture(300, 200);
        auto* pixels = static_cast<unsigned char*>(picture->GetScalarPointer());
        std::uint32_t state = 1;
        for (vtkIdType i = 0; i < picture->GetNumberOfPoints() * 3; ++i) {
            // The generator relies on unsigned wrap-around at 32 bits, and its fixed start gives
            // the same noise on each run. Its low bits repeat after few steps, so only the top
            // byte becomes a sample. 300 by 200 pixels make 180,000 bytes, against a limit of
            // 16,384.
            state = state * 1664525u + 1013904223u;
            pixels[i] = static_cast<unsigned char>(state >> 24);
        }
        // What the callback finds has to be folded into its one bool; the target and the listing
        // are checked after the limited run.
        EXPECT_TRUE(KdTest::RunWithFileSizeLimit(16 * 1024, [&] {
            const bool written = ImageFactory::WriteImage(picture, wxFileName(target), c.type);
            const std::vector<std::string> texts = Texts("ImageFactory");
            // Exactly one message is wanted, with the target and the reason in it. The code
            // between prefix and colon is left open, and silence from wxRenameFile shows that no
            // failed rename followed the broken write.
            return !written && texts.size() == 1 &&
                   texts[0].starts_with("vtkImageWriter::Write() failed with error code ") &&
                   texts[0].ends_with(": Cannot write \"" + target +
                                      "\": the writer reports OutOfDiskSpaceError") &&
                   Texts("wxRenameFile").empty();
        }));
        EXPECT_EQ(ReadFile(target), existing);
        EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{c.name});
        // The next case lists the same folder and expects its own file alone.
        std::filesystem::remove(target);
    }
}

TEST_F(ImageFiles, AFolderThatTakesNoFileGivesFalse) {
    // Not even root creates files there.
    EXPECT_FALSE(
        ImageFactory::WriteImage(Picture(4, 4), wxFileName("/proc/kd-export.png"), ImageFactory::Png));
    EXPECT_FALSE(std::filesystem::exists("/proc/kd-export.png"));
}

TEST_F(ImageFiles, AReadOnlyFolderKeepsItsListingAndTarget) {
    const std::string target = folder.Write("a.png", existing);
    // Without write permission the folder can still be listed and its files opened, but no entry
    // can be created, renamed or removed.
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        // The guard covers the write alone: its block ends before the permissions are given back
        // and the results read.
        const KdTest::UnprivilegedFiles unprivileged(folder.Path());
        EXPECT_FALSE(ImageFactory::WriteImage(Picture(4, 4), wxFileName(target), ImageFactory::Png));
    }
    // Entries can be deleted only from a writable folder, so the permission has to return before
    // the test ends. The check above is an EXPECT, which lets this line run even when it fails.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"a.png"});
    EXPECT_EQ(ReadFile(target), existing);
}

// Fixture for jobs on an opened scan. The scan is called site7 while the settings' base name is
// scan01, so a file name taken from the wrong one shows.
class ImageJobs : public ExportTestBase {
protected:
    void SetUp() override {
        ExportTestBase::SetUp();
        Open(ImageScan, "site7.zscan");
    }
};

TEST_F(ImageJobs, NamesOneTargetPerSelectedView) {
    ImageFactory factory(&model);
    std::map<int, wxFileName> targets;
    // Each bit of the mask selects a view, and the same bit is the view's key in the map of
    // targets.
    ASSERT_TRUE(factory.CreateJob(Settings(1 | 4 | 8 | 64, ImageFactory::Jpeg)).GetTargetFileNames(targets));
    std::map<int, std::string> names;
    for (const auto& [view, target] : targets) {
        EXPECT_EQ(target.GetPath().utf8_string(), folder.Path().string());
        names[view] = target.GetFullName().utf8_string();
    }
    // A file name is the base name, an underscore, the view's name and the extension. The view
    // names start with a dot themselves, hence "_." in the middle.
    EXPECT_EQ(names, (std::map<int, std::string>{{1, "scan01_.Cross section X.jpg"},
                                                 {4, "scan01_.Top view.jpg"},
                                                 {8, "scan01_.EM-Sensor.jpg"},
                                                 {64, "scan01_.Current view 3D.jpg"}}));
    EXPECT_EQ(*factory.GetViewName(2), ".Cross section Y");
    EXPECT_EQ(*factory.GetViewName(32), ".Current view 2D");
    // A number without a view or an image type gives a null pointer, which a caller has to check
    // before using the name.
    EXPECT_EQ(factory.GetViewName(16), nullptr);
    EXPECT_EQ(*factory.GetImageExtension(4), "bmp");
    EXPECT_EQ(factory.GetImageExtension(3), nullptr);

    // A base name that is no valid file name refuses the whole job: no target is listed, not even
    // for the valid views 1 and 4 that make up 5.
    for (const char* base : {"", "../x", "a/b", ".."}) {
        ImageFactory::ExportSettings settings = Settings(5);
        settings.baseName = wxString::FromUTF8(base);
        std::map<int, wxFileName> none;
        EXPECT_FALSE(factory.CreateJob(settings).GetTargetFileNames(none)) << base;
        EXPECT_TRUE(none.empty()) << base;
    }
    std::map<int, wxFileName> none;
    // The views are valid here and only the image type, 3, is unknown.
    EXPECT_FALSE(factory.CreateJob(Settings(5, 3)).GetTargetFileNames(none));
}

// A catalogue's text may hold what no file name may.
TEST_F(ImageJobs, TranslatedViewNamesStayFileNames) {
    const wxInitializer initializer;
    ASSERT_TRUE(initializer.IsOk());
    KdTest::TempFolder catalogues("export-catalogues");
    std::filesystem::create_directories(catalogues.Path("de/LC_MESSAGES"));
    // The entry with the empty msgid is the catalogue's header and declares the encoding. The
    // translations contain separators and wildcards on purpose.
    const std::string po =
        catalogues.Write("kdtest.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                      "msgid \".Top view\"\nmsgstr \"Drauf/sicht: <1>\"\n"
                                      "msgid \".Cross section\"\nmsgstr \"Quer*schnitt?\"\n");
    const std::string command = std::string(KD_MSGFMT) + " -o '" +
                                catalogues.Path("de/LC_MESSAGES/kdtest.mo").string() + "' '" + po + "'";
    // wxWidgets loads compiled catalogues, from a folder named after the language below the added
    // prefix, so the text is compiled to that place first.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(catalogues.Path().string()));
    auto* translations = new wxTranslations;
    // wxTranslations::Set takes ownership, so the object is not deleted here; setting null later
    // destroys it.
    wxTranslations::Set(translations);
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("kdtest"));
    // The names are translated while the factory is built: the catalogue is gone before
    // GetViewName is called, and the German text is still expected.
    const ImageFactory factory(&model);
    wxTranslations::Set(nullptr);
    // Each forbidden character becomes one underscore and spaces stay, so "Drauf/sicht: <1>" turns
    // into "Drauf_sicht_ _1_".
    EXPECT_EQ(factory.GetViewName(ImageFactory::TopView)->utf8_string(), "Drauf_sicht_ _1_");
    // Only ".Cross section" is looked up; the axis letter is appended to the translation.
    EXPECT_EQ(factory.GetViewName(ImageFactory::CrossSectionY)->utf8_string(), "Quer_schnitt_ Y");
    EXPECT_EQ(*factory.GetViewName(ImageFactory::Current3D), ".Current view 3D");
}

TEST_F(ImageJobs, OneExistingTargetIsEnough) {
    // Without EM data the EM sensor file still counts.
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, false);
    ImageFactory factory(&model);
    // Only a name the job itself would write counts, so another view's or type's file does not. An
    // empty base name has no targets, whatever lies in the folder, while a folder in a target's
    // place does count.
    const struct {
        const char* behaviour;
        int views;
        const char* file;
        const char* base;
        bool exists;
    } cases[] = {
        {"nothing there", 5, "", "scan01", false},
        {"the top view's file", 5, "scan01_.Top view.png", "scan01", true},
        {"a view not selected", 1, "scan01_.Top view.png", "scan01", false},
        {"the EM sensor's file", 1 | 8, "scan01_.EM-Sensor.png", "scan01", true},
        {"another type's file", 4, "scan01_.Top view.jpg", "scan01", false},
        {"an empty base name", 4, "site7_.Top view.png", "", false},
        {"a folder of the top view's name", 4, "scan01_.Top view.png/", "scan01", true},
    };
    for (const auto& c : cases) {
        KdTest::TempFolder out("export-targets");
        const std::string file = c.file;
        // A trailing slash in the table asks for a folder instead of a file and is cut off before
        // the folder is created.
        if (file.ends_with('/'))
            std::filesystem::create_directories(out.Path(file.substr(0, file.size() - 1)));
        else if (!file.empty())
            out.Write(c.file, existing);
        ImageFactory::ExportSettings settings = Settings(c.views);
        settings.folder = wxString::FromUTF8(out.Path().string());
        settings.baseName = c.base;
        EXPECT_EQ(factory.CreateJob(settings).TargetsExist(), c.exists) << c.behaviour;
    }
}

TEST_F(ImageJobs, ExportsThatCannotStartWriteNothing) {
    ImageFactory factory(&model);
    // A copy, not a reference, so that a change to the current settings by a failed export would
    // show in the comparison.
    const User::Settings before = model.GetSettingsHistory().GetCurrentVersion();
    // Where "../x" would lead from the inner folder: one level up, into the fixture's own folder.
    const std::string outside = folder.Path("x_.Top view.png").string();
    const std::filesystem::path inner = folder.Path("inner");
    std::filesystem::create_directory(inner);

    EXPECT_FALSE(Export(4, inner.string(), "../x", ImageFactory::Png, factory));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(Export(0, inner.string(), "a", ImageFactory::Png, factory));
    // A missing folder is not created either, as the listing below shows.
    EXPECT_FALSE(Export(4, folder.Path("missing").string(), "a", ImageFactory::Png, factory));
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, false);
    // With its module off the EM sensor view cannot be exported, although TargetsExist still
    // counts its file.
    EXPECT_FALSE(Export(8, inner.string(), "a", ImageFactory::Png, factory));
    EXPECT_TRUE(Listing(inner).empty());
    EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"inner"});
    EXPECT_EQ(model.GetSettingsHistory().GetCurrentVersion(), before);

    Model empty;
    ImageFactory noScan(&empty);
    EXPECT_FALSE(Export(4, inner.string(), "a", ImageFactory::Png, noScan));
}

TEST_F(ImageJobs, WithoutWindowsNothingRendersAndTheExportFails) {
    ImageFactory factory(&model);
    const User::Settings before = model.GetSettingsHistory().GetCurrentVersion();
    EXPECT_FALSE(factory.IsOffscreenSupported());
    // A view that cannot be rendered gives an image without points and not a null pointer, so
    // callers have to look at the number of points.
    for (int view : {32, 64}) {
        vtkSmartPointer<vtkImageData> image = factory.RenderView(view, 100, 100);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetNumberOfPoints(), 0) << view;
    }
    EXPECT_EQ(factory.RenderPreview(100, 100, 7)->GetNumberOfPoints(), 0);
    EXPECT_FALSE(factory.CreateJob(Settings(1 | 4 | 32)).Run());
    EXPECT_TRUE(Listing(folder.Path()).empty());
    EXPECT_EQ(model.GetSettingsHistory().GetCurrentVersion(), before);
    // The log has to name the file that could not be made, so that the user learns which view
    // failed.
    EXPECT_THAT(Texts("ImageFactory"), ::testing::Contains(::testing::HasSubstr("scan01_.Top view.png")));
}
