/*
 * Drives the image export dialog through real clicks and checks both its controls and the picture
 * files it writes. Each test goes through Open, which loads a scan and builds the dialog over a
 * page, and then shows the dialog modally with a lambda that acts as the user. The lambda has to
 * bring the dialog to an end, by a successful save or by EndModal, before the results can be
 * checked. Written files are judged by the external "identify" program, message boxes by the texts
 * that MessageAnswers collects. Some tests open the dialog several times, because it carries
 * settings over from one opening to the next.
 */
#include "pc/workspace/ImageExportDialog.h"

#include "base/model/Model.h"
#include "common/AppModules.h"
#include "common/Progress.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using KdTest::TempFolder;
using WorkspaceTest::MessageAnswers;

// ImageMagick's "format width height" of an image file.
std::string Identify(const std::filesystem::path& file) {
    // Error output is dropped, so a missing or unreadable file yields an empty string, which fails
    // the callers' comparisons instead of cluttering the log.
    const std::string command = "identify -format '%m %w %h' '" + file.string() + "' 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on return; unique_ptr skips the deleter for
    // null, and the loop below then reads nothing.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> buffer{};
    std::string output;
    // fgets delivers at most 255 characters at a time, so longer output is put together from
    // several pieces.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

class ImageExportDialogTest : public ::testing::Test {
protected:
    // Replaces the scan, the page's view mode and the dialog together; it may be called repeatedly
    // in one test to imitate closing and reopening. The mode is set before the dialog is built,
    // since the dialog exports the view that was current at its creation.
    void Open(const std::filesystem::path& scan, bool show3D = false) {
        WorkspaceTest::OpenScan(scan);
        // As the main window does: the current view is the one the page shows.
        page_.Page().GetViewPanel()->SetViewMode(show3D ? ViewMode::view3D : ViewMode::view2D);
        KdGuiTest::Pump(200);
        // Without this reset, make_unique would construct the new dialog while the old one still
        // existed, as the assignment destroys the old one last.
        dialog_.reset();
        dialog_ = std::make_unique<ImageExportDialog>(&page_.Page(),
                                                      std::make_shared<ImageFactory>(Model::GetInstance()),
                                                      Model::GetInstance()->Is3DRenderingEnabled());
    }
    // The cast is unchecked: the id must belong to an existing control of exactly the requested
    // kind, and Open must have run before.
    template <typename T> T& Control(int id) const { return *static_cast<T*>(dialog_->FindWindow(id)); }
    wxCheckBox& Box(int id) const { return Control<wxCheckBox>(id); }
    wxButton& Save() const { return Control<wxButton>(ImageExportDialog::ID_SAVE); }
    void SetFolder(const std::filesystem::path& folder) const {
        Control<wxDirPickerCtrl>(ImageExportDialog::ID_FOLDER).SetPath(folder.string());
    }
    // Shows the dialog and runs input once the dialog has drawn its preview,
    // which follows its first paint, and no work of its own runs: the input
    // acts on the dialog as the user finds it.
    int ShowPrepared(const std::function<void()>& input) const {
        // Returns the modal result, by which tests tell a finished export (ID_DIALOG) from a
        // dialog they had to close themselves (wxID_CANCEL).
        return KdGuiTest::ShowModalWith(*dialog_, input, [this] {
            return dialog_->GetPreviewImage().IsOk() && !Progress::WorkRunning();
        });
    }
    // Shows the dialog, clicks "Save", then runs check while it may still be
    // open and closes it with cancel.
    int ShowAndSave(const std::function<void()>& check = [] {}) {
        return ShowPrepared([&] {
            KdGuiTest::ClickOn(Save());
            KdGuiTest::Pump(300);
            check();
            // A successful save has already ended the modal loop, and EndModal is only valid while
            // it runs. The guard also keeps the two outcomes apart: wxID_CANCEL comes back only if
            // the save left the dialog open.
            if (dialog_->IsModal())
                dialog_->EndModal(wxID_CANCEL);
        });
    }
    // ASSERT_EQ needs a function returning void, and its failure leaves only this helper, not the
    // calling test. The kind goes into the command unquoted, so it can carry further options after
    // the first word.
    static void MakeScan(const std::filesystem::path& path, const char* kind) {
        const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                                    " scan " + path.string() + " --kind " + kind;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Members are destroyed in reverse order, so the dialog goes before the page that is its
    // parent. Keep page_ declared ahead of dialog_.
    WorkspaceTest::PageFrame page_;
    std::unique_ptr<ImageExportDialog> dialog_;
    TempFolder folder_{"kd-image-export"};
};

// The expected values are those of a dialog with nothing remembered; settings kept from an earlier
// export would replace the proposals.
TEST_F(ImageExportDialogTest, FirstOpeningProposesTheScansViewsFolderAndNameAndSavesThem) {
    Open(WorkspaceTest::GetFiles().scan);
    const int result = ShowAndSave([&] {});
    // Checked before the dialog closed: the proposal of a first opening.
    EXPECT_EQ(result, ImageExportDialog::ID_DIALOG);
    const auto scan = WorkspaceTest::GetFiles().scan;
    // The controls can still be read after the modal loop has ended, because the fixture owns the
    // dialog until the next Open or the end of the test.
    EXPECT_EQ(Control<wxDirPickerCtrl>(ImageExportDialog::ID_FOLDER).GetPath(), scan.parent_path().string());
    EXPECT_EQ(Control<wxTextCtrl>(ImageExportDialog::ID_PREFIX).GetValue(), scan.stem().string());
    EXPECT_EQ(Control<wxChoice>(ImageExportDialog::ID_FILE_TYPE).GetSelection(), 0);
    for (int id : {ImageExportDialog::ID_CURRENT_VIEW, ImageExportDialog::ID_TOP_VIEW,
                   ImageExportDialog::ID_CUTPLANE_X, ImageExportDialog::ID_CUTPLANE_Y})
        EXPECT_TRUE(Box(id).IsChecked()) << id;
    // Without the EM module the EM view is neither offered nor exported.
    EXPECT_FALSE(Box(ImageExportDialog::ID_EM_DATA).IsShown());
    // Four bits, 39 in sum, matching the four ticked boxes above and the four files counted below.
    EXPECT_EQ(dialog_->GetSelectedViews(), 1 | 2 | 4 | 32);
    EXPECT_TRUE(dialog_->GetPreviewImage().IsOk());
    int written = 0;
    int longest = 0;
    // Each .png beside the scan is counted, so the test relies on nothing else putting PNG files
    // into that folder.
    for (const auto& entry : std::filesystem::directory_iterator(scan.parent_path())) {
        if (entry.path().extension() != ".png")
            continue;
        ++written;
        const std::string identified = Identify(entry.path());
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        EXPECT_EQ(identified.rfind("PNG ", 0), 0u) << entry.path() << ": " << identified;
        int width = 0, height = 0;
        // sscanf returns the number of values converted; with fewer than two, the sizes compared
        // below would be meaningless.
        ASSERT_EQ(std::sscanf(identified.c_str(), "PNG %d %d", &width, &height), 2) << identified;
        EXPECT_LE(std::max(width, height), 2048) << entry.path();
        longest = std::max({longest, width, height});
    }
    EXPECT_EQ(written, 4);
    // Drawn 2048 pixels long, a 2D picture is then cut to its scene.
    EXPECT_GT(longest, 2048 / 2);
}

TEST_F(ImageExportDialogTest, ThePreviewIsDrawnAfterTheDialogsFirstPaint) {
    Open(WorkspaceTest::GetFiles().scan);
    std::optional<bool> drawnAtFirstPaint;
    // A handler bound later runs before those bound earlier, so this one sees the state in which
    // the first paint begins.
    dialog_->FindWindow(ImageExportDialog::ID_PREVIEW)->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        // The optional keeps the first paint's answer; later paints, when the preview exists, must
        // not overwrite it.
        if (!drawnAtFirstPaint)
            drawnAtFirstPaint = dialog_->GetPreviewImage().IsOk();
        // Skip passes the event on, so the preview's regular painting still takes place.
        event.Skip();
    });
    EXPECT_EQ(ShowPrepared([&] { dialog_->EndModal(wxID_CANCEL); }), wxID_CANCEL);
    ASSERT_TRUE(drawnAtFirstPaint.has_value());
    EXPECT_FALSE(*drawnAtFirstPaint);
    EXPECT_TRUE(dialog_->GetPreviewImage().IsOk());
}

// The page shows 3D when the dialog is created, so a request for Current2D has to come back as
// Current3D, and the file has to carry the name of view 64.
TEST_F(ImageExportDialogTest, WritesTheChosenTypeAndTheViewOfCreation) {
    // No message is expected here. Any that appears is answered with OK, so that the test doesn't
    // hang, and is reported as a failure at the end.
    MessageAnswers answers(wxID_OK);
    for (const auto& [type, format, extension] :
         {std::tuple{1, "JPEG", ".jpg"}, std::tuple{2, "BMP", ".bmp"}}) {
        Open(WorkspaceTest::GetFiles().scan, true);
        const auto target = folder_.Path(format);
        std::filesystem::create_directories(target);
        ShowPrepared([&] {
            SetFolder(target);
            // SetSelection raises no choice event, so the dialog has to take the type from the
            // control itself.
            Control<wxChoice>(ImageExportDialog::ID_FILE_TYPE).SetSelection(type);
            dialog_->ApplyViewFlags(ImageFactory::Current2D);
            EXPECT_EQ(dialog_->GetSelectedViews(), ImageFactory::Current3D);
            // Nothing calls EndModal afterwards: the successful save is what closes the dialog.
            KdGuiTest::ClickOn(Save());
        });
        const auto file =
            target / (WorkspaceTest::GetFiles().scan.stem().string() + "_" +
                      ImageFactory(Model::GetInstance()).GetViewName(64)->utf8_string() + extension);
        EXPECT_EQ(Identify(file).rfind(format, 0), 0u) << file << ": " << Identify(file);
    }
    for (const auto& text : answers.texts)
        ADD_FAILURE() << text;
}

// Opens a quick scan, an ordinary scan and the quick scan again, to show that the choice saved for
// one kind doesn't reach the other.
TEST_F(ImageExportDialogTest, QuickScanRecordStaysApartAndHasNoCrossSectionY) {
    const auto quick = folder_.Path("quick.zscan");
    MakeScan(quick, "quick");
    Open(quick);
    ShowPrepared([&] {
        EXPECT_FALSE(Box(ImageExportDialog::ID_CUTPLANE_Y).IsChecked());
        EXPECT_FALSE(Box(ImageExportDialog::ID_CUTPLANE_Y).IsEnabled());
        // This is 37, the ordinary scan's 39 less the 2 that goes with the unavailable
        // cross-section Y.
        EXPECT_EQ(dialog_->GetSelectedViews(), 1 | 4 | 32);
        // The quick scan's export remembers the top view alone.
        dialog_->ApplyViewFlags(ImageFactory::TopView);
        SetFolder(folder_.Path());
        KdGuiTest::ClickOn(Save());
    });
    Open(WorkspaceTest::GetFiles().scan);
    ShowPrepared([&] {
        EXPECT_EQ(dialog_->GetSelectedViews(), 1 | 2 | 4 | 32);
        dialog_->EndModal(wxID_CANCEL);
    });
    Open(quick);
    ShowPrepared([&] {
        EXPECT_EQ(dialog_->GetSelectedViews(), ImageFactory::TopView);
        EXPECT_EQ(Control<wxDirPickerCtrl>(ImageExportDialog::ID_FOLDER).GetPath(), folder_.Path().string());
        dialog_->EndModal(wxID_CANCEL);
    });
}

TEST_F(ImageExportDialogTest, EMBoxFollowsTheModuleAndTheScansEMData) {
    auto& modules = App::Modules::GetInstance();
    // Done before Open builds the dialog, so the dialog finds the module present from the start.
    modules.SetAvailable(App::ModuleId::KD700_EM_DATA, true);
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, true);
    // The reflector scan carries EM records of a device that has them; the
    // oldest file format knows no EM sensor.
    const auto withoutEM = folder_.Path("old.zscan");
    MakeScan(withoutEM, "8x8 --version 1.0.0.0 --ascans 120 --samples 64");
    for (const auto& [scan, hasEM] :
         {std::pair{WorkspaceTest::GetFiles().scan, true}, std::pair{withoutEM, false}}) {
        Open(scan);
        ShowPrepared([&] {
            wxCheckBox& em = Box(ImageExportDialog::ID_EM_DATA);
            // The views asked for, whatever an earlier export left.
            dialog_->ApplyViewFlags(ImageFactory::TopView | ImageFactory::EMSensor);
            // Whether the box is shown depends on the module, so it is visible in both rounds;
            // whether it is enabled and ticked depends on the scan.
            EXPECT_TRUE(em.IsShown()) << scan;
            EXPECT_EQ(em.IsEnabled(), hasEM) << scan;
            EXPECT_EQ(em.IsChecked(), hasEM) << scan;
            // SetValue ticks even a disabled box. For the scan without EM data, GetSelectedViews
            // must therefore leave the flag out although the box is ticked.
            em.SetValue(true);
            EXPECT_EQ((dialog_->GetSelectedViews() & ImageFactory::EMSensor) != 0, hasEM) << scan;
            dialog_->EndModal(wxID_CANCEL);
        });
    }
}

TEST_F(ImageExportDialogTest, SaveNeedsAViewAndAPrefixThatIsAFileName) {
    Open(WorkspaceTest::GetFiles().scan);
    ShowPrepared([&] {
        EXPECT_TRUE(Save().IsEnabled());
        for (int id : {ImageExportDialog::ID_CURRENT_VIEW, ImageExportDialog::ID_TOP_VIEW,
                       ImageExportDialog::ID_CUTPLANE_X, ImageExportDialog::ID_CUTPLANE_Y}) {
            // Real clicks toggle, so only ticked boxes are clicked; clicking an unticked one would
            // select its view.
            if (Box(id).IsChecked())
                KdGuiTest::ClickOn(Box(id));
        }
        KdGuiTest::Pump();
        EXPECT_FALSE(Save().IsEnabled());
        KdGuiTest::ClickOn(Box(ImageExportDialog::ID_TOP_VIEW));
        KdGuiTest::Pump();
        EXPECT_TRUE(Save().IsEnabled());
        auto& prefix = Control<wxTextCtrl>(ImageExportDialog::ID_PREFIX);
        for (const char* bad : {"../outside", "a/b", ""}) {
            // SetValue sends a text event at once, so the button's state can be checked without
            // pumping.
            prefix.SetValue(bad);
            EXPECT_FALSE(Save().IsEnabled()) << bad;
        }
        prefix.SetValue("fine");
        EXPECT_TRUE(Save().IsEnabled());
        dialog_->EndModal(wxID_CANCEL);
    });
}

// The first round answers No and must leave the old file alone; the second answers Yes and must
// replace it.
TEST_F(ImageExportDialogTest, ExistingTargetAsksOnceNoKeepsTheDialogYesOverwrites) {
    Open(WorkspaceTest::GetFiles().scan);
    const std::string name = WorkspaceTest::GetFiles().scan.stem().string();
    const auto topView =
        folder_.Path(name + "_" + ImageFactory(Model::GetInstance()).GetViewName(4)->utf8_string() + ".png");
    // The temporary stream closes at the end of this statement, so the three bytes are on disk
    // before the dialog looks for the file.
    std::ofstream(topView) << "old";
    {
        MessageAnswers answers(wxID_NO);
        EXPECT_EQ(KdGuiTest::ShowModalWith(*dialog_,
                                           [&] {
                                               SetFolder(folder_.Path());
                                               KdGuiTest::ClickOn(Save());
                                               KdGuiTest::Pump(300);
                                               EXPECT_TRUE(dialog_->IsModal());
                                               dialog_->EndModal(wxID_CANCEL);
                                           }),
                  wxID_CANCEL);
        ASSERT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(answers.texts[0], "File(s) already exist. Continue?");
        // Still the three bytes of "old", so answering No wrote nothing to the file.
        EXPECT_EQ(std::filesystem::file_size(topView), 3u);
    }
    MessageAnswers answers(wxID_YES);
    Open(WorkspaceTest::GetFiles().scan);
    // No folder is set in this round. The dialog has to propose the one from the cancelled round,
    // or the question would not come up and topView would stay "old".
    EXPECT_EQ(ShowPrepared([&] { KdGuiTest::ClickOn(Save()); }), ImageExportDialog::ID_DIALOG);
    EXPECT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(Identify(topView).rfind("PNG ", 0), 0u);
}

TEST_F(ImageExportDialogTest, FailedWriteShowsTheErrorAndKeepsTheDialog) {
    Open(WorkspaceTest::GetFiles().scan);
    const std::string name = WorkspaceTest::GetFiles().scan.stem().string();
    // A folder where a file is to go: no permission trick, so it fails as root too.
    std::filesystem::create_directories(
        folder_.Path(name + "_" + ImageFactory(Model::GetInstance()).GetViewName(4)->utf8_string() + ".png"));
    MessageAnswers answers(wxID_YES);
    EXPECT_EQ(KdGuiTest::ShowModalWith(
                  *dialog_,
                  [&] {
                      SetFolder(folder_.Path());
                      KdGuiTest::ClickOn(Save());
                      KdGuiTest::Pump(300);
                      EXPECT_TRUE(dialog_->IsModal());
                      EXPECT_EQ(Control<wxTextCtrl>(ImageExportDialog::ID_PREFIX).GetValue(), name);
                      dialog_->EndModal(wxID_CANCEL);
                  }),
              wxID_CANCEL);
    // The folder counts as an existing target, so the first text is the overwrite question,
    // answered Yes; the second is the error from the write that follows.
    ASSERT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(answers.texts[1], "Failed to save the images!");
}

} // namespace
