/*
 * Drives the modal scan information dialog through its Play button, its comment field and its Save
 * button, with real scan files behind it. The fixture copies two sample scans into a temporary
 * folder, so that a test may overwrite or corrupt them. A test builds a scan with MakeScan, hands
 * it to Open and, where it needs the running dialog, acts inside ShowModalWith and ends the dialog
 * there. Results are read from the controls, from the file through a separate Python process, and
 * from the Model singleton, which tests share; the fixture's destructor therefore opens an empty
 * path in it.
 */
#include "pc/workspace/ScanInfo.h"

#include "base/model/Model.h"
#include "base/project/AudioComment.h"
#include "base/project/LocalScan.h"
#include "base/zscan/ByteData.h"
#include "pc/workspace/AudioCommentPlayer.h"
#include "pc/workspace/VisuPanel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using KdGuiTest::Pump;
using WorkspaceTest::MessageAnswers;

// Keeps the error texts logged while it lives.
class ErrorRecorder : public wxLog {
public:
    // SetActiveTarget returns the former target, which is kept so that the destructor can put it
    // back. Recorders that overlap must therefore end in the reverse order of their creation.
    ErrorRecorder() : previous_(wxLog::SetActiveTarget(this)) {}
    ~ErrorRecorder() override { wxLog::SetActiveTarget(previous_); }
    std::vector<wxString> errors;

protected:
    // Levels other than error are dropped, so a test can demand an empty list, or exactly one
    // entry, even if a warning is logged meanwhile.
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        if (level == wxLOG_Error)
            errors.push_back(text);
    }

private:
    wxLog* previous_;
};

// Records the model's change types.
class ChangeRecorder : public ModelBase::IView {
public:
    // The model holds a plain pointer to this view, so the destructor has to take it back. Both
    // calls go through GetInstance(), which means the Model must not be deleted and created anew
    // while a recorder lives.
    ChangeRecorder() { Model::GetInstance()->AddView(this); }
    ~ChangeRecorder() override { Model::GetInstance()->RemoveView(this); }
    void OnModelUpdated() override {}
    void OnModelChanged(int changeType) override { changes.push_back(changeType); }
    std::vector<int> changes;
};

class ScanInfoTest : public ::testing::Test {
protected:
    ScanInfoTest() {
        // This form of copy_file throws when a sample is missing or the target exists, so a test
        // does not start on incomplete files.
        for (const auto& [source, name] : {std::pair{WorkspaceTest::GetFiles().scan, "plain.zscan"},
                                           std::pair{WorkspaceTest::GetFiles().audioScan, "spoken.zscan"}})
            std::filesystem::copy_file(source, folder_.Path(name));
    }
    ~ScanInfoTest() override { WorkspaceTest::OpenScan({}); }

    // A scan of the project lists over the copied file, its audio comment
    // read into the private temporary folder as the transfer panel does.
    std::unique_ptr<LocalScan> MakeScan(const char* name) const {
        auto scan = std::make_unique<LocalScan>(wxString::FromUTF8(folder_.Path(name).string()), nullptr,
                                                wxDateTime::Now());
        scan->ReadInfo();
        scan->ReadAudioCommentFromHDF();
        return scan;
    }
    // The new dialog is built before the assignment destroys the old one, so for a moment both
    // exist under the same page.
    void Open(Scan* scan) { dialog_ = std::make_unique<ScanInfo>(scan, &frame_.Page()); }
    // The cast is unchecked: the id must belong to a control of the dialog, and T must be its real
    // type or a base of it.
    template <typename T> T& Control(int id) const { return *static_cast<T*>(dialog_->FindWindow(id)); }
    // Update-UI handlers normally run when the program is idle. Running them here makes the answer
    // match the text as it is now, without waiting for the event loop.
    bool SaveEnabled() const {
        dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog_->FindWindow(wxID_SAVE)->IsEnabled();
    }
    // The comment the file holds, read by h5py.
    std::string StoredComment(const char* name) const {
        // The scan's path goes in as argv[1] and the comment comes back through a redirected text
        // file. h5py may deliver the stored JSON as bytes or as text, hence the decode step; a
        // missing "Comment" key reads as an empty string.
        const std::string command = std::string(KD_PYTHON) +
                                    " -c \"import h5py,json,sys; f=h5py.File(sys.argv[1],'r');"
                                    " v=f['/UserSettings/Information'][()];"
                                    " v=v.decode() if isinstance(v,bytes) else v;"
                                    " sys.stdout.write(json.loads(v).get('Comment',''))\" " +
                                    folder_.Path(name).string() + " > " +
                                    folder_.Path("comment.txt").string();
        // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(folder_.Path("comment.txt"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Leaves a file that exists and can be opened but carries no HDF5 signature. The temporary
    // stream closes at the end of the statement, so the bytes are on their way to the file before
    // the next step.
    static void Corrupt(const std::filesystem::path& file) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    }

    // Members are destroyed from the last to the first: the dialog goes before the frame that
    // holds its parent page.
    WorkspaceTest::PageFrame frame_;
    KdTest::TempFolder folder_{"kd-scan-info"};
    std::unique_ptr<ScanInfo> dialog_;
};

TEST_F(ScanInfoTest, WithoutAudioCommentPlayStaysDisabled) {
    const auto scan = MakeScan("plain.zscan");
    // Installed before Open, because the dialog's constructor can already log.
    ErrorRecorder log;
    Open(scan.get());
    KdGuiTest::ShowModalWith(*dialog_, [&] {
        // Play must still be disabled after events have been handled, not just at the moment of
        // opening.
        Pump(300);
        EXPECT_FALSE(Control<wxBitmapButton>(ScanInfo::ID_PLAY).IsEnabled());
        EXPECT_STREQ(dialog_->GetAudioComment()->GetPictogramName(), AudioCommentPlayer::NoNotesPictogram);
        EXPECT_EQ(Control<wxTextCtrl>(ScanInfo::ID_COMMENT).GetValue(), "Two reflectors");
        dialog_->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(log.errors.empty());
}

// The dialog is fitted to its controls: the buttons end the dialog, with no
// empty band below them.
TEST_F(ScanInfoTest, ButtonsEndTheDialog) {
    const auto scan = MakeScan("plain.zscan");
    Open(scan.get());
    KdGuiTest::ShowModalWith(*dialog_, [&] {
        Pump(300);
        const wxWindow& save = Control<wxWindow>(wxID_SAVE);
        // GetBottom() is the last row inside the button. In a client area 200 high, a button at y
        // 150 with height 30 ends at row 179, which gives 21 and passes; a button flush with the
        // edge gives 1.
        const int below = dialog_->GetClientSize().y - save.GetRect().GetBottom();
        EXPECT_LE(below, 25) << "pixels below the buttons";
        EXPECT_GE(save.GetSize().x, save.GetTextExtent(save.GetLabel()).x);
        dialog_->EndModal(wxID_CANCEL);
    });
}

TEST_F(ScanInfoTest, MissingWavIsReportedAndPlayStaysDisabled) {
    const auto scan = MakeScan("plain.zscan");
    // Replaces whatever MakeScan read with a comment that has no .wav file behind it. The error
    // comes while the dialog is being built, so this test does not need to show it.
    scan->SetAudioComment(std::make_shared<audio::AudioComment>("never-written-comment"));
    ErrorRecorder log;
    Open(scan.get());
    EXPECT_FALSE(Control<wxBitmapButton>(ScanInfo::ID_PLAY).IsEnabled());
    EXPECT_EQ(Control<wxTextCtrl>(ScanInfo::ID_COMMENT).GetValue(), "Two reflectors");
    // Fatal, since the next line reads the first entry.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Unable to load .wav file");
}

TEST_F(ScanInfoTest, PlayTwiceReturnsToThePlayPicture) {
    const auto scan = MakeScan("spoken.zscan");
    ASSERT_TRUE(scan->GetAudioComment());
    Open(scan.get());
    KdGuiTest::ShowModalWith(*dialog_, [&] {
        wxBitmapButton& play = Control<wxBitmapButton>(ScanInfo::ID_PLAY);
        // Loading the sound takes place in the event loop. The wait ends as soon as Play is
        // enabled and gives up after 50 rounds.
        for (int i = 0; i < 50 && !play.IsEnabled(); ++i)
            Pump(100);
        ASSERT_TRUE(play.IsEnabled());
        EXPECT_STREQ(dialog_->GetAudioComment()->GetPictogramName(), AudioCommentPlayer::NotesPictogram);
        KdGuiTest::ClickOn(play);
        EXPECT_EQ(dialog_->GetAudioComment()->GetPlayState(), AudioCommentPlayer::State::Playing);
        // The picture shows what the next click will do: stop while the comment plays, play when
        // it is ready.
        EXPECT_TRUE(WorkspaceTest::ShowsPicture(play.GetBitmapLabel(), AudioCommentPlayer::StopPicture));
        KdGuiTest::ClickOn(play);
        EXPECT_EQ(dialog_->GetAudioComment()->GetPlayState(), AudioCommentPlayer::State::ReadyToPlay);
        EXPECT_TRUE(WorkspaceTest::ShowsPicture(play.GetBitmapLabel(), AudioCommentPlayer::PlayPicture));
        dialog_->EndModal(wxID_CANCEL);
    });
}

TEST_F(ScanInfoTest, SaveOnlyForAChangedTextAndTheModelOnlyForItsOwnScan) {
    const auto scan = MakeScan("plain.zscan");
    // Another scan open: only the file changes.
    WorkspaceTest::OpenScan(folder_.Path("spoken.zscan"));
    // Taken after the other scan was opened, to prove later that saving into plain.zscan leaves
    // the open scan's comment alone.
    const std::string openComment = Model::GetInstance()->GetComment();
    Open(scan.get());
    EXPECT_EQ(KdGuiTest::ShowModalWith(*dialog_,
                                       [&] {
                                           wxTextCtrl& text = Control<wxTextCtrl>(ScanInfo::ID_COMMENT);
                                           EXPECT_FALSE(SaveEnabled());
                                           text.SetValue("two reflectors");
                                           EXPECT_TRUE(SaveEnabled()); // a case change counts
                                           // Going back to the first text disables Save again, so
                                           // the rule compares with the stored comment and does
                                           // not merely note that something was typed.
                                           text.SetValue("Two reflectors");
                                           EXPECT_FALSE(SaveEnabled());
                                           text.SetValue("Other scan open");
                                           KdGuiTest::ClickOn(Control<wxButton>(wxID_SAVE));
                                       }),
              wxID_OK);
    EXPECT_EQ(StoredComment("plain.zscan"), "Other scan open");
    EXPECT_EQ(Model::GetInstance()->GetComment(), openComment);

    // The same scan open, reached through another spelling of its path.
    WorkspaceTest::OpenScan(folder_.Path("plain.zscan"));
    // Created after OpenScan, so that changes reported by the opening itself are not recorded.
    ChangeRecorder changes;
    // The "." stays in the path, so the two spellings differ as strings while naming one file. A
    // plain string comparison would take this for another scan and leave the model's comment as it
    // was.
    const auto sameFile = std::make_unique<LocalScan>(
        wxString::FromUTF8((folder_.Path() / "." / "plain.zscan").string()), nullptr, wxDateTime::Now());
    Open(sameFile.get());
    EXPECT_EQ(KdGuiTest::ShowModalWith(*dialog_,
                                       [&] {
                                           Control<wxTextCtrl>(ScanInfo::ID_COMMENT).SetValue("Open scan");
                                           KdGuiTest::ClickOn(Control<wxButton>(wxID_SAVE));
                                       }),
              wxID_OK);
    EXPECT_EQ(StoredComment("plain.zscan"), "Open scan");
    EXPECT_EQ(Model::GetInstance()->GetComment(), "Open scan");
    // Saving may report other changes too; it is enough that the comment change is among them.
    EXPECT_NE(std::find(changes.changes.begin(), changes.changes.end(), ModelBase::Comment),
              changes.changes.end());
}

TEST_F(ScanInfoTest, FailedWriteIsReportedAndTheDialogStays) {
    const auto scan = MakeScan("plain.zscan");
    Open(scan.get());
    // Damaged after the dialog was built from the intact file, so it is the save that meets the
    // bad content.
    Corrupt(folder_.Path("plain.zscan"));
    // Must be in place before the click, since the failure is reported in a message that would
    // otherwise wait for a user.
    MessageAnswers answers(wxID_OK);
    EXPECT_EQ(KdGuiTest::ShowModalWith(*dialog_,
                                       [&] {
                                           Control<wxTextCtrl>(ScanInfo::ID_COMMENT).SetValue("Lost?");
                                           KdGuiTest::ClickOn(Control<wxButton>(wxID_SAVE));
                                           // Gives a dialog that was wrongly told to end the time
                                           // to do so before IsModal() is asked.
                                           Pump(300);
                                           EXPECT_TRUE(dialog_->IsModal());
                                           EXPECT_EQ(Control<wxTextCtrl>(ScanInfo::ID_COMMENT).GetValue(),
                                                     "Lost?");
                                           // The text can be saved again.
                                           EXPECT_TRUE(SaveEnabled());
                                           dialog_->EndModal(wxID_CANCEL);
                                       }),
              wxID_CANCEL);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Failed to save the comment!");
}

} // namespace
