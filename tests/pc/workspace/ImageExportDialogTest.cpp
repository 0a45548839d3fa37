#include "pc/workspace/ImageExportDialog.h"

#include "base/model/Model.h"
#include "common/AppModules.h"
#include "pc/workspace/VisuPanel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using KdTest::TempFolder;

// Answers every message box with one answer and keeps the texts; other
// dialogs are shown as usual.
class MessageAnswers : public wxModalDialogHook {
public:
    explicit MessageAnswers(int answer) : answer_(answer) { Register(); }
    ~MessageAnswers() override { Unregister(); }
    std::vector<wxString> texts;

protected:
    int Enter(wxDialog* dialog) override {
        auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        if (!message)
            return wxID_NONE;
        texts.push_back(message->GetMessage());
        return answer_;
    }
    void Exit(wxDialog*) override {}

private:
    int answer_;
};

// ImageMagick's "format width height" of an image file.
std::string Identify(const std::filesystem::path& file) {
    const std::string command = "identify -format '%m %w %h' '" + file.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> buffer{};
    std::string output;
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

class ImageExportDialogTest : public ::testing::Test {
protected:
    void Open(const std::filesystem::path& scan, bool show3D = false) {
        WorkspaceTest::OpenScan(scan);
        dialog_.reset();
        dialog_ = std::make_unique<ImageExportDialog>(
            &page_.Page(), std::make_shared<ImageFactory>(Model::GetInstance()), show3D);
    }
    template <typename T> T& Control(int id) const { return *static_cast<T*>(dialog_->FindWindow(id)); }
    wxCheckBox& Box(int id) const { return Control<wxCheckBox>(id); }
    wxButton& Save() const { return Control<wxButton>(ImageExportDialog::ID_SAVE); }
    void SetFolder(const std::filesystem::path& folder) const {
        Control<wxDirPickerCtrl>(ImageExportDialog::ID_FOLDER).SetPath(folder.string());
    }
    // Shows the dialog, clicks "Save", then runs check while it may still be
    // open and closes it with cancel.
    int ShowAndSave(const std::function<void()>& check = [] {}) {
        return KdGuiTest::ShowModalWith(*dialog_, [&] {
            KdGuiTest::ClickOn(Save());
            KdGuiTest::Pump(300);
            check();
            if (dialog_->IsModal())
                dialog_->EndModal(wxID_CANCEL);
        });
    }
    static void MakeScan(const std::filesystem::path& path, const char* kind) {
        const std::string command = std::string(KD_PYTHON) + " " + KD_SOURCE_DIR +
                                    "/tools/make_zscan.py scan " + path.string() + " --kind " + kind;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    WorkspaceTest::PageFrame page_;
    std::unique_ptr<ImageExportDialog> dialog_;
    TempFolder folder_{"kd-image-export"};
};

TEST_F(ImageExportDialogTest, FirstOpeningProposesTheScansViewsFolderAndNameAndSavesThem) {
    Open(WorkspaceTest::GetFiles().scan);
    const int result = ShowAndSave([&] {});
    // Checked before the dialog closed: the proposal of a first opening.
    EXPECT_EQ(result, ImageExportDialog::ID_DIALOG);
    const auto scan = WorkspaceTest::GetFiles().scan;
    EXPECT_EQ(Control<wxDirPickerCtrl>(ImageExportDialog::ID_FOLDER).GetPath(), scan.parent_path().string());
    EXPECT_EQ(Control<wxTextCtrl>(ImageExportDialog::ID_PREFIX).GetValue(), scan.stem().string());
    EXPECT_EQ(Control<wxChoice>(ImageExportDialog::ID_FILE_TYPE).GetSelection(), 0);
    for (int id : {ImageExportDialog::ID_CURRENT_VIEW, ImageExportDialog::ID_TOP_VIEW,
                   ImageExportDialog::ID_CUTPLANE_X, ImageExportDialog::ID_CUTPLANE_Y})
        EXPECT_TRUE(Box(id).IsChecked()) << id;
    // Without the EM module the EM view is neither offered nor exported.
    EXPECT_FALSE(Box(ImageExportDialog::ID_EM_DATA).IsShown());
    EXPECT_EQ(dialog_->GetSelectedViews(), 1 | 2 | 4 | 32);
    EXPECT_TRUE(dialog_->GetPreviewImage().IsOk());
    int written = 0;
    int longest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scan.parent_path())) {
        if (entry.path().extension() != ".png")
            continue;
        ++written;
        const std::string identified = Identify(entry.path());
        EXPECT_EQ(identified.rfind("PNG ", 0), 0u) << entry.path() << ": " << identified;
        int width = 0, height = 0;
        ASSERT_EQ(std::sscanf(identified.c_str(), "PNG %d %d", &width, &height), 2) << identified;
        EXPECT_LE(std::max(width, height), 2048) << entry.path();
        longest = std::max({longest, width, height});
    }
    EXPECT_EQ(written, 4);
    EXPECT_EQ(longest, 2048);
}

TEST_F(ImageExportDialogTest, SaveNeedsAViewAndAPrefixThatIsAFileName) {
    Open(WorkspaceTest::GetFiles().scan);
    KdGuiTest::ShowModalWith(*dialog_, [&] {
        EXPECT_TRUE(Save().IsEnabled());
        for (int id : {ImageExportDialog::ID_CURRENT_VIEW, ImageExportDialog::ID_TOP_VIEW,
                       ImageExportDialog::ID_CUTPLANE_X, ImageExportDialog::ID_CUTPLANE_Y}) {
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
            prefix.SetValue(bad);
            EXPECT_FALSE(Save().IsEnabled()) << bad;
        }
        prefix.SetValue("fine");
        EXPECT_TRUE(Save().IsEnabled());
        dialog_->EndModal(wxID_CANCEL);
    });
}
} // namespace
