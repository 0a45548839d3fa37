/*
 * Tests the tools page of the side bar: when its controls are enabled, which format a report
 * request carries, and how a preview picture gets from the render view into the scan file and back
 * onto the page. The fixture installs its own set of global workspace commands before it shows the
 * page and clears them at the end. A report request thus ends in a list that the tests compare.
 * The open scan is shared state too, so each test first opens the one it needs.
 */
#include "pc/workspace/PropertiesTools.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/workspace/WorkspaceCommands.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using KdGuiTest::Pump;

// The page inside the analysis page's side bar, with the main window's
// commands recorded instead of run.
class PropertiesToolsTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the lambdas may use frame_ and formats_ through
    // this. Commands not set here stay empty, which the update rule test relies on for the two
    // exports.
    PropertiesToolsTest() {
        WorkspaceCommands commands;
        commands.generateReport = [this](int format) {
            formats_.push_back(format);
            return false;
        };
        commands.canGenerateReport = [] { return true; };
        commands.getViewMixIn = [this] { return frame_.Page().GetViewPanel()->GetMixIn(); };
        WorkspaceCommands::Set(commands);
        page_ = static_cast<PropertiesTools*>(frame_.Page().FindWindow(PropertiesTools::ID));
        page_->Show();
        // Showing a window does not lay out its parent, and the simulated mouse clicks need the
        // controls at their final places.
        page_->GetParent()->Layout();
        Pump(200);
    }
    // The body runs before the members are destroyed. The commands hold this and must be gone by
    // then, and a scan opened from folder_ is replaced before that folder, the last member and so
    // the first destroyed, goes away.
    ~PropertiesToolsTest() override {
        WorkspaceCommands::Set({});
        WorkspaceTest::OpenScan({});
    }
    template <typename T> T& Control(int id) const { return *static_cast<T*>(page_->FindWindow(id)); }
    // Whether the page's update-UI handlers enable the control now.
    bool Enabled(int id) const {
        // Runs the handlers now instead of at the next idle time, so a model change made just
        // before already counts.
        page_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return page_->FindWindow(id)->IsEnabled();
    }
    // A fatal assertion leaves only this function; the calling test goes on with its next line.
    static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    // For tests that write to the scan, as the shared file must stay unchanged for the others.
    // copy_file throws if the target exists, so a name can be used once per test.
    std::filesystem::path CopyOfScan(const char* name) const {
        const auto copy = folder_.Path(name);
        std::filesystem::copy_file(WorkspaceTest::GetFiles().scan, copy);
        return copy;
    }

    WorkspaceTest::PageFrame frame_;
    PropertiesTools* page_ = nullptr;
    std::vector<int> formats_;
    KdTest::TempFolder folder_{"kd-tools-page"};
};

TEST_F(PropertiesToolsTest, UpdateRulesFollowTheScanAndTheCommands) {
    WorkspaceTest::OpenScan({});
    EXPECT_FALSE(Enabled(PropertiesTools::ID_SET_PREVIEW));
    EXPECT_TRUE(Enabled(PropertiesTools::ID_DOC));
    EXPECT_TRUE(Enabled(PropertiesTools::ID_HTML));
    // Commands the main window does not offer are unavailable.
    EXPECT_FALSE(Enabled(PropertiesTools::ID_EXPORT_3D));
    EXPECT_FALSE(Enabled(PropertiesTools::ID_IMAGE_EXPORT));
    // Enabled even without a scan, because the fixture's canGenerateReport answers true in every
    // case.
    EXPECT_TRUE(Enabled(PropertiesTools::ID_GENERATE));

    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_TRUE(Enabled(PropertiesTools::ID_SET_PREVIEW));
    auto* model = static_cast<Model*>(Model::GetInstance());
    model->SetRenderingEnabled(false, false);
    EXPECT_FALSE(Enabled(PropertiesTools::ID_SET_PREVIEW));
    model->SetRenderingEnabled(true, false);
    EXPECT_TRUE(Enabled(PropertiesTools::ID_SET_PREVIEW));
    // Leaves one flag on before the raw file is opened. With both off the button was disabled even
    // for a scan that can keep a preview.
    model->SetRenderingEnabled(false, true);

    // A raw scanner file has no settings to keep a preview in.
    const auto raw = folder_.Path("raw.zm");
    Run(std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zm.py") + " scan " + raw.string() +
        " --kind 8x8");
    WorkspaceTest::OpenScan(raw);
    // Without a scan the button is disabled as well, so a raw file that failed to load would let
    // the next check pass for the wrong reason.
    ASSERT_TRUE(Model::GetInstance()->GetCurrentScan());
    EXPECT_FALSE(Enabled(PropertiesTools::ID_SET_PREVIEW));
}

TEST_F(PropertiesToolsTest, GenerateAsksForTheSelectedFormat) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    KdGuiTest::ClickOn(Control<wxButton>(PropertiesTools::ID_GENERATE));
    KdGuiTest::ClickOn(Control<wxRadioButton>(PropertiesTools::ID_HTML));
    KdGuiTest::ClickOn(Control<wxButton>(PropertiesTools::ID_GENERATE));
    // The first click sends the format selected at the start, 3, and the second sends 1 for HTML.
    // Comparing the whole list also catches a request sent twice.
    EXPECT_EQ(formats_, (std::vector<int>{3, 1}));
}

TEST_F(PropertiesToolsTest, SetFromCurrentViewShowsAndKeepsTheRenderViewsPicture) {
    // Answers message boxes with OK, so that none blocks the test, and collects their texts. The
    // loop at the end turns each text into a failure.
    WorkspaceTest::MessageAnswers messages(wxID_OK);
    const auto scan = CopyOfScan("preview.zscan");
    WorkspaceTest::OpenScan(scan);
    wxStaticBitmap& preview = Control<wxStaticBitmap>(PropertiesTools::ID_PREVIEW);
    const wxBitmap before = preview.GetBitmap();
    // The button sits below the page's visible part in the test frame.
    wxCommandEvent click(wxEVT_BUTTON, PropertiesTools::ID_SET_PREVIEW);
    click.SetEventObject(&Control<wxButton>(PropertiesTools::ID_SET_PREVIEW));
    // Handles the event before it returns. As a command event it also travels from the button up
    // to its parents, as after a real click.
    Control<wxButton>(PropertiesTools::ID_SET_PREVIEW).ProcessWindowEvent(click);
    Pump(300);
    ASSERT_TRUE(preview.GetBitmap().IsOk());
    const wxImage shown = preview.GetBitmap().ConvertToImage();
    // Fatal, because the pixel checks below read position 48, 48, the centre of a 96 pixel square.
    ASSERT_EQ(shown.GetSize(), wxSize(96, 96));
    // The centre of the page's preview is the centre of the render view.
    const wxImage grabbed = frame_.Page().GetViewPanel()->GetMixIn()->GrabImage(0).ConvertToImage();
    ASSERT_TRUE(grabbed.IsOk());
    const int cx = grabbed.GetWidth() / 2, cy = grabbed.GetHeight() / 2;
    // Scaling the view down can blend neighbouring pixels, so each colour channel may differ by up
    // to 24.
    EXPECT_NEAR(shown.GetRed(48, 48), grabbed.GetRed(cx, cy), 24);
    EXPECT_NEAR(shown.GetGreen(48, 48), grabbed.GetGreen(cx, cy), 24);
    EXPECT_NEAR(shown.GetBlue(48, 48), grabbed.GetBlue(cx, cy), 24);

    // The script reads the file from disk, so the settings must be written first. In a BMP file,
    // bytes 18 to 25 hold width and height as little-endian 32-bit integers; the script compares
    // the width.
    ASSERT_TRUE(Model::GetInstance()->GetCurrentScan()->WriteUserSettings());
    // h5py finds the three square previews as BMP files of their sizes.
    Run(std::string(KD_PYTHON) +
        " -c \"import h5py,sys,struct; f=h5py.File(sys.argv[1],'r'); found={};"
        " f.visititems(lambda n,o: found.__setitem__(n.split('/')[-1], bytes(o[()])) if "
        "isinstance(o,h5py.Dataset)"
        " and n.split('/')[0]=='Images' else None);"
        " sys.exit(0 if all(found.get('%dx%d'%(e,e),b'')[:2]==b'BM' and"
        " struct.unpack('<ii',found['%dx%d'%(e,e)][18:26])[0]==e for e in (32,48,96)) else 1)\" " +
        scan.string());

    // Another scan shows its own preview, or none when it has no readable one
    // (the generated scan's stored preview is no image).
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    const wxImage stored = Model::GetInstance()->GetPreviewImage(96);
    // Either outcome is accepted, but page and model must agree. The colours below are compared
    // exactly, since both pictures come from the same stored preview at the same size.
    ASSERT_EQ(preview.GetBitmap().IsOk(), stored.IsOk());
    if (stored.IsOk()) {
        const wxImage other = preview.GetBitmap().ConvertToImage();
        EXPECT_EQ(other.GetRed(48, 48), stored.GetRed(48, 48));
        EXPECT_EQ(other.GetGreen(48, 48), stored.GetGreen(48, 48));
    }
    // Back to the first scan: its new preview again.
    WorkspaceTest::OpenScan(scan);
    EXPECT_TRUE(preview.GetBitmap().IsOk());
    for (const auto& text : messages.texts)
        ADD_FAILURE() << text;
}

} // namespace
