// Under Xvfb: exports and previews of generated scans drawn off-screen from
// a model whose views are plain VTK off-screen windows.

#include "tests/base/export/ExportTestSupport.h"

#include "base/export/HeadlessViews.h"
#include "base/vis/gl/OffscreenRenderer.h"
#include "common/Progress.h"
#include "common/UnitsSelector.h"
#include "tests/support/Files.h"
#include "tests/support/Shell.h"
#include "tests/support/SmallDisk.h"

#include <gmock/gmock.h>
#include <unistd.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkOpenGLRenderer.h>
#include <vtkPNGReader.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace ExportTest;
using KdTest::ReadFile;

namespace {

// A model whose 2D bounds can be made to throw in the middle of an export.
class ThrowingModel : public Model {
public:
    void Compute2DBounds(double bounds[6], bool topViewOnly) const override {
        if (armed)
            throw std::runtime_error("bounds failed");
        Model::Compute2DBounds(bounds, topViewOnly);
    }
    bool armed = false;
};

class ImageExport : public ExportTestBase {
protected:
    void OpenWithViews(const char* options, const std::string& name = "") {
        Open(options, name);
        views = std::make_unique<HeadlessViews>(model, 1024, 512, 1024, 512);
        factory = std::make_unique<ImageFactory>(&model);
        // The user's EM view settings, which every export must give back.
        {
            auto edit = model.BeginSettingsTransaction(1);
            edit.GetCopy()->em.visu.visible = true;
            edit.GetCopy()->em.visu.opacity = 0.5f;
            edit.GetCopy()->em.visu.removeBackground = true;
        }
        before = model.GetSettingsHistory().GetCurrentVersion();
    }
    void TearDown() override {
        if (views) {
            EXPECT_EQ(model.GetSettingsHistory().GetCurrentVersion(), before);
        }
        factory.reset();
        views.reset();
        ExportTestBase::TearDown();
    }
    bool Export(int views, const wxString& baseName, int type, int width = 640, int height = 480) {
        const wxDir dir(wxString::FromUTF8(folder.Path().string()));
        return factory->ExportViews(views, dir, baseName, width, height, type);
    }
    // How many off-screen windows were set up since the test began.
    int OffscreenWindows() const {
        int count = 0;
        for (const auto& r : writer->records)
            count += r.tag == "VtkOpenGLOffscreenRenderWindow" && r.text == "frame buffer init finished";
        return count;
    }
    // The view's pixels in a fitted rendering of the layout at that size,
    // made apart from the export.
    std::array<int, 6> FittedRectangle(int view, int width, int height) {
        OffscreenRenderer offscreen(views->GetWindow2D(), width, height);
        offscreen.CopyScene(model.GetRenderer2D());
        factory->FitCamera(offscreen.GetRenderer(), ExtentBox(factory->GetViewBounds(ImageFactory::Layout2D)),
                           1.03f);
        const ExtentBox box = ExtentBox(factory->GetViewDisplayBounds(offscreen.GetRenderer(), view))
                                  .Intersect(ExtentBox(0, width - 1, 0, height - 1, 0, 0));
        return {box[0], box[1], box[2], box[3], box[4], box[5]};
    }

    std::unique_ptr<HeadlessViews> views;
    std::unique_ptr<ImageFactory> factory;
    User::Settings before;
};

std::string Size(const std::array<int, 6>& box) {
    return std::to_string(box[1] - box[0] + 1) + " " + std::to_string(box[3] - box[2] + 1);
}

} // namespace

TEST_F(ImageExport, TwoRadarViewsAreCutFromOneRendering) {
    OpenWithViews(ImageScan);
    ASSERT_TRUE(factory->IsOffscreenSupported());
    const int windows = OffscreenWindows();
    ASSERT_TRUE(Export(1 | 4, "scan01", ImageFactory::Jpeg));
    EXPECT_EQ(OffscreenWindows() - windows, 1);
    const auto x = folder.Path("scan01_.Cross section X.jpg");
    const auto top = folder.Path("scan01_.Top view.jpg");
    EXPECT_EQ(Listing(folder.Path()),
              (std::set<std::string>{x.filename().string(), top.filename().string()}));
    EXPECT_LE(std::filesystem::last_write_time(x), std::filesystem::last_write_time(top));
    EXPECT_EQ(Identify(x), "JPEG " + Size(FittedRectangle(ImageFactory::CrossSectionX, 640, 480)));
    EXPECT_EQ(Identify(top), "JPEG " + Size(FittedRectangle(ImageFactory::TopView, 640, 480)));
}

// The share shown never goes back, from the first drawing to the last file.
TEST_F(ImageExport, EachDrawingAndEachFileIsAStepWithTheShareOfTheExportDoneBeforeIt) {
    OpenWithViews(ImageScan);
    ASSERT_TRUE(model.HasEMData());
    struct Recorder : Progress::Reporter {
        std::vector<std::pair<std::string, double>> steps;
        void Step(const std::string& step, double fraction) override {
            // The drawing's own chain may report its stages as well.
            if (step.starts_with("Drawing") || step.starts_with("Writing"))
                steps.emplace_back(step, fraction);
        }
    } recorder;
    const Progress::Scope scope(recorder);
    ASSERT_TRUE(Export(1 | 2 | 4 | 8 | 32 | 64, "steps", ImageFactory::Png));
    const auto name = [&](int view) { return factory->GetViewName(view)->utf8_string(); };
    const auto drawing = [](const std::string& names) { return "Drawing " + names + "..."; };
    const auto writing = [&](int view) { return "Writing steps_" + name(view) + ".png..."; };
    // The three radar views come from one drawing of the layout; drawing a
    // view and writing its file are each a twelfth of the export.
    const std::vector<std::pair<std::string, double>> expected{
        {drawing(name(1) + ", " + name(2) + ", " + name(4)), 0.0},
        {drawing(name(8)), 3.0 / 12},
        {drawing(name(32)), 4.0 / 12},
        {drawing(name(64)), 5.0 / 12},
        {writing(1), 6.0 / 12},
        {writing(2), 7.0 / 12},
        {writing(4), 8.0 / 12},
        {writing(8), 9.0 / 12},
        {writing(32), 10.0 / 12},
        {writing(64), 11.0 / 12}};
    EXPECT_EQ(recorder.steps, expected);
}

// The 3D view keeps the window's aspect; the 2D layout, framed at it, is cut
// to the scene, with no band of the black ground left at its sides.
TEST_F(ImageExport, CurrentViewsKeepTheWindowsAspectAndThe2DLayoutIsCutToItsScene) {
    OpenWithViews(ImageScan);
    ASSERT_TRUE(Export(32 | 64, "scan01", ImageFactory::Png, 2048, 2048));
    const std::filesystem::path layout = folder.Path("scan01_.Current view 2D.png");
    EXPECT_EQ(Identify(folder.Path("scan01_.Current view 3D.png")), "PNG 2048 1024");
    std::istringstream size(Identify(layout));
    std::string format;
    int width = 0;
    int height = 0;
    size >> format >> width >> height;
    EXPECT_EQ(format, "PNG");
    EXPECT_EQ(height, 1024);
    EXPECT_GT(width, 512);
    EXPECT_LT(width, 2048);
    // The share of black in the outermost columns, as ImageMagick reads them.
    const auto blackShare = [&](int column) {
        const std::string text =
            KdTest::CommandOutput("convert " + KdTest::ShellQuoted(layout.string()) + " -crop 8x" +
                                  std::to_string(height) + "+" + std::to_string(column) +
                                  "+0 +repage -colorspace gray -threshold 2% -negate -format '%[fx:mean]' "
                                  "info: 2>/dev/null");
        return std::stod(text.empty() ? "1" : text);
    };
    EXPECT_LT(blackShare(0), 0.9) << "a black band at the left";
    EXPECT_LT(blackShare(width - 8), 0.9) << "a black band at the right";
}

TEST_F(ImageExport, AnUnknownTypeRendersButWritesNothing) {
    OpenWithViews(ImageScan);
    EXPECT_TRUE(Export(1 | 2 | 4 | 8 | 32 | 64, "scan01", 3));
    EXPECT_TRUE(Listing(folder.Path()).empty());
}

TEST_F(ImageExport, TheEMSensorViewNeedsEMData) {
    OpenWithViews(ImageScan);
    ASSERT_TRUE(model.HasEMData());
    ASSERT_TRUE(Export(8, "em", ImageFactory::Png));
    EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"em_.EM-Sensor.png"});
    EXPECT_EQ(Identify(folder.Path("em_.EM-Sensor.png")),
              "PNG " + Size(FittedRectangle(ImageFactory::TopView, 640, 480)));

    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, false);
    EXPECT_FALSE(Export(8, "off", ImageFactory::Png));
    EXPECT_TRUE(Export(8 | 4, "off", ImageFactory::Png));
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"em_.EM-Sensor.png", "off_.Top view.png"}));
}

TEST_F(ImageExport, AnEmptyBaseNameTakesTheScansName) {
    OpenWithViews(ImageScan, "site7.zscan");
    ASSERT_TRUE(Export(4, "", ImageFactory::Bmp));
    EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"site7_.Top view.bmp"});
    ImageFactory::ExportSettings settings = Settings(4, ImageFactory::Bmp);
    settings.baseName = "";
    EXPECT_FALSE(factory->CreateJob(settings).TargetsExist());
    settings.baseName = "../x";
    EXPECT_FALSE(factory->CreateJob(settings).Run());
    EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"site7_.Top view.bmp"});
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "x_.Top view.bmp"));
}

TEST_F(ImageExport, AFailedMoveLeavesNoTemporaryFile) {
    OpenWithViews(ImageScan);
    // Nothing, not even root, moves a file onto a folder that holds something.
    const auto blocked = folder.Path("scan01_.Top view.png");
    std::filesystem::create_directory(blocked);
    folder.Write("scan01_.Top view.png/keep", "x");
    EXPECT_FALSE(Export(1 | 4, "scan01", ImageFactory::Png));
    EXPECT_EQ(Listing(folder.Path()),
              (std::set<std::string>{"scan01_.Cross section X.png", "scan01_.Top view.png"}));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

TEST_F(ImageExport, AFullDiskKeepsTheOldPicturesAndLogsWhy) {
    OpenWithViews(ImageScan);
    std::optional<KdTest::SmallDisk> disk;
    if (!KdTest::MountSmallDiskIfWanted(disk, true, folder.Path(), "64k"))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string target = folder.Write("scan01_.Top view.png", "old picture");
    {
        std::ofstream filler(folder.Path("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    EXPECT_FALSE(Export(1 | 4, "scan01", ImageFactory::Png));
    EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"filler", "scan01_.Top view.png"}));
    EXPECT_EQ(ReadFile(target), "old picture");
    EXPECT_THAT(Texts("ImageFactory"),
                ::testing::Contains(::testing::AllOf(::testing::HasSubstr("Cannot write \"" + target + "\""),
                                                     ::testing::HasSubstr("OutOfDiskSpaceError"))));
}

TEST_F(ImageExport, AReadOnlyFolderStaysAsItWas) {
    OpenWithViews(ImageScan);
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder takes files from root";
    const std::string target = folder.Write("scan01_.Top view.png", "old picture");
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(Export(1 | 4 | 64, "scan01", ImageFactory::Png));
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(Listing(folder.Path()), std::set<std::string>{"scan01_.Top view.png"});
    EXPECT_EQ(ReadFile(target), "old picture");
}

TEST_F(ImageExport, PreviewGreysTheViewsNotChosen) {
    OpenWithViews(ImageScan);
    vtkSmartPointer<vtkImageData> all = factory->RenderPreview(640, 480, 7);
    vtkSmartPointer<vtkImageData> some = factory->RenderPreview(640, 480, 1 | 4);
    ASSERT_EQ(all->GetNumberOfPoints(), 640 * 480);
    ASSERT_EQ(some->GetNumberOfPoints(), 640 * 480);
    const std::array<int, 6> y = FittedRectangle(ImageFactory::CrossSectionY, 640, 480);
    ASSERT_GT(y[1], y[0]);
    std::int64_t changedOutside = 0;
    std::int64_t notGreyInside = 0;
    std::int64_t differentInside = 0;
    for (int row = 0; row < 480; ++row)
        for (int column = 0; column < 640; ++column) {
            const auto* a = static_cast<unsigned char*>(all->GetScalarPointer(column, row, 0));
            const auto* s = static_cast<unsigned char*>(some->GetScalarPointer(column, row, 0));
            const bool inside = column >= y[0] && column <= y[1] && row >= y[2] && row <= y[3];
            const bool same = a[0] == s[0] && a[1] == s[1] && a[2] == s[2];
            if (!inside) {
                changedOutside += !same;
                continue;
            }
            differentInside += !same;
            notGreyInside += !(s[0] == s[1] && s[1] == s[2] && s[0] >= 191);
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(notGreyInside, 0);
    EXPECT_GT(differentInside, 0);
}

TEST_F(ImageExport, ThePreviewBorrowsTheThreeDWindowAndGivesItBack) {
    OpenWithViews(ImageScan);
    vtkRenderWindow* window3D = views->GetWindow3D();
    views->GetWindow2D()->RemoveRenderer(model.GetRenderer2D());
    EXPECT_GT(factory->RenderPreview(320, 240, 7)->GetNumberOfPoints(), 0);
    ASSERT_EQ(window3D->GetRenderers()->GetNumberOfItems(), 1);
    EXPECT_EQ(window3D->GetRenderers()->GetFirstRenderer(), model.GetRenderer3D());
    EXPECT_EQ(model.GetRenderer2D()->GetRenderWindow(), nullptr);
    // The export borrows it as well.
    EXPECT_TRUE(Export(4, "scan01", ImageFactory::Png));
    EXPECT_EQ(window3D->GetRenderers()->GetNumberOfItems(), 1);
    EXPECT_EQ(window3D->GetRenderers()->GetFirstRenderer(), model.GetRenderer3D());
}

TEST_F(ImageExport, TheFittedCameraFollowsTheCursorAcrossAQuickScan) {
    const struct {
        const char* scan;
        bool quick;
    } cases[] = {{ImageScan, false}, {QuickScan, true}};
    for (const auto& c : cases) {
        factory.reset();
        views.reset();
        OpenWithViews(c.scan);
        model.SetCursorX(model.GetCursorX() + 40.0);
        OffscreenRenderer offscreen(views->GetWindow2D(), 400, 300);
        offscreen.CopyScene(model.GetRenderer2D());
        const ExtentBox box(10, 31, 20, 51, -7, 8);
        factory->FitCamera(offscreen.GetRenderer(), box, 1.03f);
        vtkCamera* camera = offscreen.GetRenderer()->GetActiveCamera();
        const double horizontal = c.quick ? model.GetCursorX() : 35.5;
        EXPECT_DOUBLE_EQ(camera->GetFocalPoint()[1], horizontal) << c.scan;
        EXPECT_DOUBLE_EQ(camera->GetPosition()[1], horizontal) << c.scan;
        EXPECT_DOUBLE_EQ(camera->GetFocalPoint()[2], 0.5) << c.scan;
        EXPECT_DOUBLE_EQ(camera->GetViewUp()[2], -1.0) << c.scan;
        EXPECT_DOUBLE_EQ(camera->GetParallelScale(),
                         1.03f * std::max(model.GetCursorLineHalfLengthX(), model.GetCursorLineHalfLengthY()))
            << c.scan;
    }
}

// Before a scan is open the views draw an empty scene; nothing in it may be
// drawn without its input, which VTK reports as an error on every render.
TEST_F(ImageExport, TheViewsOfAModelWithoutAScanDrawWithoutErrors) {
    Model empty;
    writer->records.clear();
    const HeadlessViews emptyViews(empty, 640, 480, 640, 480);
    emptyViews.GetWindow2D()->Render();
    emptyViews.GetWindow3D()->Render();
    for (const Log::Msg& record : writer->records)
        EXPECT_NE(record.level.Value(), Log::error) << record.tag << ": " << record.text;
}

TEST_F(ImageExport, AnExceptionStillGivesTheEMSettingsBack) {
    ThrowingModel throwing;
    throwing.OpenScan(ModelTest::GeneratedScans::Get(ImageScan), true);
    HeadlessViews throwingViews(throwing, 640, 480, 640, 480);
    {
        auto edit = throwing.BeginSettingsTransaction(1);
        edit.GetCopy()->em.visu.visible = true;
    }
    const User::Settings kept = throwing.GetSettingsHistory().GetCurrentVersion();
    ImageFactory throwingFactory(&throwing);
    throwing.armed = true;
    const wxDir dir(wxString::FromUTF8(folder.Path().string()));
    EXPECT_THROW(throwingFactory.ExportViews(4, dir, "scan01", 640, 480, ImageFactory::Png),
                 std::runtime_error);
    EXPECT_EQ(throwing.GetSettingsHistory().GetCurrentVersion(), kept);
    EXPECT_TRUE(throwing.IsEMOverlayApplied());
    EXPECT_TRUE(Listing(folder.Path()).empty());
}

namespace {

// The pixels of a PNG file drawn in the rulers' grey: light and without hue,
// which the colour schemes of the data never give.
long GreyPixels(const std::filesystem::path& png) {
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(png.string().c_str());
    reader->Update();
    vtkImageData* image = reader->GetOutput();
    const int components = image->GetNumberOfScalarComponents();
    const auto* pixel = static_cast<const unsigned char*>(image->GetScalarPointer());
    long grey = 0;
    for (vtkIdType i = 0; i < image->GetNumberOfPoints(); ++i, pixel += components) {
        const int r = pixel[0], g = pixel[1], b = pixel[2];
        grey += r > 120 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
    }
    return grey;
}

} // namespace

// The top view's grid carries its labels and brackets in either unit system:
// in inches the labelled grid has about as many grey pixels as in millimetres
// (without its labels and brackets a tenth fewer).
TEST_F(ImageExport, TopViewGridIsLabelledInBothUnitSystems) {
    const struct {
        const char* scan;
        const char* options;
    } cases[] = {{"4 x 4", ImageScan}, {"8 x 8 at the reader's cap", "--kind 8x8 --ascans 280 --samples 64"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scan);
        OpenWithViews(c.options);
        ASSERT_TRUE(Export(ImageFactory::TopView, "metric", ImageFactory::Png));
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
        const bool exported = Export(ImageFactory::TopView, "imperial", ImageFactory::Png);
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
        ASSERT_TRUE(exported);
        const long metric = GreyPixels(folder.Path("metric_.Top view.png"));
        const long imperial = GreyPixels(folder.Path("imperial_.Top view.png"));
        EXPECT_GT(metric, 0);
        EXPECT_GT(imperial, metric * 95 / 100) << "metric " << metric << ", imperial " << imperial;
        EXPECT_NE(ReadFile(folder.Path("metric_.Top view.png")),
                  ReadFile(folder.Path("imperial_.Top view.png")))
            << "the labels read the same";
        std::filesystem::remove(folder.Path("metric_.Top view.png"));
        std::filesystem::remove(folder.Path("imperial_.Top view.png"));
    }
}
