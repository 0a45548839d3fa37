/*
 * Gives the workspace tests their surroundings and the means to drive and inspect the page. Before
 * the first test a global environment points the home and XDG folders into a temporary folder,
 * seeds the settings and copies the scans, filling the one `files` record that GetFiles hands out
 * and GrabScreen uses; after the last test it deletes the model. The input helpers send real
 * pointer and key events and pump the event loop between them, so that one event is handled before
 * the next. GrabScreen and ShowsPicture read back what is displayed.
 */
#include "tests/pc/workspace/WorkspaceTestSupport.h"

#include "base/model/Model.h"
#include "base/zscan/ByteData.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/SliderCtrlDbl.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace WorkspaceTest {
namespace {

Files files;

// The assertion needs a function returning void, and a failure leaves only this function: the
// caller goes on, with the test already marked as failed.
void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        // The pictures come from the resource archive beside the test, as
        // start-up makes them readable in the program.
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        // GrabScreen and ShowsPicture load PNG files, which wxImage can do only with this handler
        // registered.
        wxImage::AddHandler(new wxPNGHandler);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            std::filesystem::create_directories(folder_.Path(name));
            setenv(name, folder_.Path(name).c_str(), 1);
        }
        // System-wide settings are looked up here, so a path nothing is put in keeps the machine's
        // own out of the tests.
        setenv("XDG_CONFIG_DIRS", folder_.Path("none").c_str(), 1);
        files.cache = folder_.Path("XDG_CACHE_HOME");
        std::filesystem::create_directories(folder_.Path("XDG_CONFIG_HOME") / "TPX");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a test starts.
        std::ofstream(folder_.Path("XDG_CONFIG_HOME") / "TPX" / "settings.conf")
            << "[Colors/Isosurface]\nx-red=10\nx-green=20\nx-blue=30\n"
            << "[Colors]\nGrid-red=40\nGrid-green=50\n"
            << "AmbiguousArea-red=1\nAmbiguousArea-green=2\nAmbiguousArea-blue=3\n";

        // Copies, as a test may change the scan it opens.
        const std::filesystem::path made = KdTest::BuildPath(KD_WORKSPACE_SCANS);
        files.scan = folder_.Path("reflectors.zscan");
        files.audioScan = folder_.Path("spoken.zscan");
        files.quickScan = folder_.Path("quick.zscan");
        // reflectors.zscan is copied twice because the audio comment is written into one copy
        // only. copy_file throws when a source is missing or a target exists.
        for (const auto& [from, to] :
             {std::pair{"reflectors.zscan", files.scan}, std::pair{"reflectors.zscan", files.audioScan},
              std::pair{"quick.zscan", files.quickScan}})
            std::filesystem::copy_file(made / from, to);
        const auto wav = made / "comment.wav";
        std::ifstream in(wav, std::ios::binary);
        const HDF::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_TRUE(HDF::WriteBlob(files.audioScan.string(), "/UserSettings/AudioComment", bytes));
    }

    // As the program does on exit: the model's scene objects go while the
    // toolkit and the render windows they were shown in still exist.
    void TearDown() override { Model::DeleteInstance(); }

private:
    KdTest::TempFolder folder_{"kd-workspace"};
};

// The initialiser runs before main, so the environment is registered before the tests start;
// googletest takes ownership of it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

const Files& GetFiles() { return files; }

void OpenScan(const std::filesystem::path& path, bool readOnly) {
    ModelBase* model = Model::GetInstance();
    {
        // The guard ends with this block, before the events are pumped.
        auto changes = model->GuardChanges();
        if (path.empty())
            model->DiscardCurrentScan();
        else
            model->OpenScan(path.string(), readOnly);
    }
    KdGuiTest::Pump(200);
}

void DragSlider(wxSliderCtrlDbl& slider, double from, double to, const std::function<void()>& during) {
    const wxRect track = slider.GetSlider()->GetScreenRect();
    // Turns a fraction into a screen point halfway down the track: on a track 200 wide starting at
    // x 100, 0.25 gives x 150.
    auto at = [&](double f) {
        return wxPoint(track.x + static_cast<int>(track.width * f), track.y + track.height / 2);
    };
    wxUIActionSimulator input;
    input.MouseMove(at(from));
    KdGuiTest::Pump(50);
    input.MouseDown();
    KdGuiTest::Pump(50);
    for (int step = 1; step <= 5; ++step) {
        // A drag from 0.2 to 0.7 stops at 0.3, 0.4, 0.5, 0.6 and 0.7.
        input.MouseMove(at(from + (to - from) * step / 5.0));
        KdGuiTest::Pump(50);
        if (during)
            during();
    }
    input.MouseUp();
    KdGuiTest::Pump(100);
}

void TypeInto(wxSliderCtrlDbl& slider, const wxString& text) {
    KdGuiTest::ClickOn(*slider.GetTextCtrl());
    // Set up before any key is sent, so that the release of Return cannot be missed.
    KdGuiTest::KeyReleaseWatch entered(WXK_RETURN);
    wxUIActionSimulator input;
    // Selects the old text so that the typed text replaces it.
    input.Char('a', wxMOD_CONTROL);
    input.Text(text.utf8_str());
    input.Char(WXK_RETURN);
    EXPECT_TRUE(entered.Wait()) << "the typed text did not reach the control";
}

void PressKeysIn(wxChoice& choice, const std::vector<int>& keys) {
    KdGuiTest::ClickOn(choice);
    KdGuiTest::Pump(100);
    wxUIActionSimulator input;
    input.Char(WXK_ESCAPE); // closes the list the click opened
    KdGuiTest::Pump(100);
    choice.SetFocus();
    KdGuiTest::Pump(50);
    for (int key : keys) {
        input.Char(key);
        KdGuiTest::Pump(300);
    }
}

// ImageMagick reads the X server's own pixels: the toolkit's screen device
// context keeps giving the picture of its first read.
wxImage GrabScreen(const wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    const auto file = files.cache / "grab.png";
    // A 300x80 window at 10,20 gives the crop 300x80+10+20; repage then drops that offset from the
    // picture.
    Run("import -silent -window root -crop " + std::to_string(rect.width) + "x" +
        std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" + std::to_string(rect.y) +
        " +repage png24:" + file.string());
    return wxImage(file.string(), wxBITMAP_TYPE_PNG);
}

::testing::AssertionResult ShowsPicture(const wxBitmap& bitmap, const char* member) {
    const wxImage expected(KdTest::SourcePath("resources/") + member, wxBITMAP_TYPE_PNG);
    if (!expected.IsOk())
        return ::testing::AssertionFailure() << member << " does not load";
    if (!bitmap.IsOk())
        return ::testing::AssertionFailure() << "no picture where " << member << " belongs";
    const wxImage shown = bitmap.ConvertToImage();
    if (shown.GetSize() != expected.GetSize())
        return ::testing::AssertionFailure()
               << member << " shown at " << shown.GetWidth() << "x" << shown.GetHeight();
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x) {
            // A fully transparent pixel shows no colour, so its stored colour may differ; partly
            // transparent ones are still compared.
            if (expected.HasAlpha() && expected.GetAlpha(x, y) == 0)
                continue;
            if (shown.GetRed(x, y) != expected.GetRed(x, y) ||
                shown.GetGreen(x, y) != expected.GetGreen(x, y) ||
                shown.GetBlue(x, y) != expected.GetBlue(x, y))
                return ::testing::AssertionFailure() << member << " differs at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

PageFrame::PageFrame() {
    frame_->SetSize(wxSize(1400, 900));
    // The frame is the parent and destroys the page with itself, so page_ is a plain pointer that
    // must not be deleted here.
    page_ = new VisuPanel(frame_.Get(), 11050);
    page_->CreateControls();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Layout();
    page_->GetViewPanel()->SetViewMode(ViewMode::view2D);
    KdGuiTest::Pump(300);
}

PageFrame::~PageFrame() = default;

} // namespace WorkspaceTest
