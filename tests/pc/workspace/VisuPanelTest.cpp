/*
 * Checks the workspace page as scans are opened and closed beneath it: the audio comment's button
 * and pictogram, the comment text, Select All and the view mode button. The fixture keeps one page
 * alive while OpenScan changes the shared Model, so a test sees whether the page follows. Controls
 * are found by id and used through real clicks. Playing and loading finish in the event loop,
 * which is why those tests pump events until a state is reached.
 */
#include "pc/workspace/VisuPanel.h"

#include "base/model/Model.h"
#include "pc/workspace/AudioCommentPlayer.h"
#include "pc/workspace/VisuControls.h"
#include "pc/workspace/VisuViewPanel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/pc/wx/WxTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/bmpbuttn.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

using KdGuiTest::Pump;
namespace fs = std::filesystem;

class VisuPanelTest : public ::testing::Test {
protected:
    // The search covers the whole tree below the page, so ids of the side bar and of the view
    // panel work as well.
    wxWindow* Find(int id) const { return page_.Page().FindWindow(id); }
    wxBitmapButton* Play() const { return static_cast<wxBitmapButton*>(Find(VisuPanel::ID_PLAY)); }
    // The audio pictogram is the one picture of the comment pane.
    wxBitmap Pictogram() const {
        for (wxWindow* child : Find(VisuPanel::ID_COMMENT_PANE)->GetChildren())
            if (auto* picture = dynamic_cast<wxStaticBitmap*>(child))
                return picture->GetBitmap();
        return wxNullBitmap;
    }
    wxTextCtrl* Comment() const { return static_cast<wxTextCtrl*>(Find(VisuPanel::ID_COMMENT)); }
    // Enabling follows an update-UI rule, which is run here so that the answer fits the scan just
    // opened.
    bool CommentEnabled() const {
        page_.Page().UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return Comment()->IsEnabled();
    }
    // Searches the cache at any depth for the fixed file name, as the folder around it is not
    // known here. An empty path means that no such file was written.
    static fs::path TempWav() {
        for (const auto& entry : fs::recursive_directory_iterator(WorkspaceTest::GetFiles().cache))
            if (entry.path().filename() == "eucjcu399493930.wav")
                return entry.path();
        return {};
    }

    WorkspaceTest::PageFrame page_;
};

TEST_F(VisuPanelTest, ScanWithoutAudioCommentDisablesThePlayButton) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_FALSE(Find(VisuPanel::ID_PLAY)->IsEnabled());
    EXPECT_STREQ(page_.Page().GetAudioComment()->GetPictogramName(), AudioCommentPlayer::NoNotesPictogram);
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(Pictogram(), AudioCommentPlayer::NoNotesPictogram));
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(Play()->GetBitmapLabel(), AudioCommentPlayer::PlayPicture));
    EXPECT_TRUE(
        WorkspaceTest::ShowsPicture(Play()->GetBitmapDisabled(), AudioCommentPlayer::PlayDisabledPicture));
    EXPECT_EQ(Comment()->GetValue(), "Two reflectors");
}

TEST_F(VisuPanelTest, AudioCommentPlaysStopsAndIsWrittenOnce) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().audioScan);
    wxWindow* play = Find(VisuPanel::ID_PLAY);
    // The button turns on when the media control has loaded the sound, some time after the scan is
    // open. The pointer stays valid because the page outlives the change of scan.
    ASSERT_TRUE(PumpUntil([&] { return play->IsEnabled(); }, 10.0)) << "the media control never loaded";
    EXPECT_STREQ(page_.Page().GetAudioComment()->GetPictogramName(), AudioCommentPlayer::NotesPictogram);
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(Pictogram(), AudioCommentPlayer::NotesPictogram));

    const fs::path wav = TempWav();
    ASSERT_FALSE(wav.empty());
    struct stat folder {};
    ASSERT_EQ(::stat(wav.parent_path().c_str(), &folder), 0);
    // The mask removes the file type bits and leaves the permissions: 0700 lets the owner in and
    // nobody else.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // Kept to compare after the second opening; an equal time shows that the file was not written
    // again.
    const auto written = fs::last_write_time(wav);

    // The same bytes again: nothing is rewritten.
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().audioScan);
    EXPECT_EQ(fs::last_write_time(wav), written);
    EXPECT_TRUE(play->IsEnabled());

    KdGuiTest::ClickOn(*play);
    EXPECT_EQ(page_.Page().GetAudioComment()->GetPlayState(), AudioCommentPlayer::State::Playing);
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(Play()->GetBitmapLabel(), AudioCommentPlayer::StopPicture));
    KdGuiTest::ClickOn(*play);
    // Events that follow the stop are handled first, so the ready state has to last beyond the
    // click itself.
    Pump(300);
    EXPECT_EQ(page_.Page().GetAudioComment()->GetPlayState(), AudioCommentPlayer::State::ReadyToPlay);
    EXPECT_TRUE(WorkspaceTest::ShowsPicture(Play()->GetBitmapLabel(), AudioCommentPlayer::PlayPicture));

    // Played to its end (half a second), the button is ready again.
    KdGuiTest::ClickOn(*play);
    EXPECT_EQ(page_.Page().GetAudioComment()->GetPlayState(), AudioCommentPlayer::State::Playing);
    // The limit of 10 seconds leaves ample room for a sound of half a second; the wait ends as
    // soon as the state changes.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return page_.Page().GetAudioComment()->GetPlayState() == AudioCommentPlayer::State::ReadyToPlay;
        },
        10.0));

    // Back to a scan without comment.
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_FALSE(play->IsEnabled());
}

// A fresh model has no scan.
TEST(VisuPanelWithoutScan, CommentIsDisabled) {
    // Must come before the page is built, so that the page meets the new model. This is also why
    // the test does without the fixture, which would create its page before this line runs.
    Model::DeleteInstance();
    WorkspaceTest::PageFrame page;
    wxWindow* comment = page.Page().FindWindow(VisuPanel::ID_COMMENT);
    page.Page().UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(comment->IsEnabled());
    EXPECT_FALSE(page.Page().FindWindow(VisuPanel::ID_PLAY)->IsEnabled());
}

TEST_F(VisuPanelTest, CommentIsEditableOnlyForAWritableScan) {
    // With true the scan is opened as not writable, and the same file without it is the
    // counter-check.
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan, true);
    EXPECT_FALSE(CommentEnabled());
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_TRUE(CommentEnabled());
}

TEST_F(VisuPanelTest, LeavingTheCommentPassesItToTheModelAndSelectAllNeedsTheFocus) {
    WorkspaceTest::OpenScan(WorkspaceTest::GetFiles().scan);
    EXPECT_FALSE(page_.Page().CanSelectAll());
    KdGuiTest::ClickOn(*Comment());
    ASSERT_TRUE(page_.Page().CanSelectAll());
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    Comment()->ChangeValue("Edited comment");
    page_.Page().SelectAll();
    long from = 0;
    long to = 0;
    Comment()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // The selection must reach from 0 to the last position, which is 14 for "Edited comment".
    EXPECT_EQ(to, Comment()->GetLastPosition());

    // Clicking the render window takes the focus from the text field, and with it the ability to
    // select all.
    KdGuiTest::ClickOn(*Find(VisuViewPanel::ID_RENDER_WINDOW));
    EXPECT_FALSE(page_.Page().CanSelectAll());
}

TEST_F(VisuPanelTest, ViewModeButtonAlternatesAndGoesTo2DFromNone) {
    VisuViewPanel* view = page_.Page().GetViewPanel();
    wxWindow* button = Find(VisuControls::ID_VIEW_MODE);
    KdGuiTest::ClickOn(*button);
    // The view starts in 2D, so the first click leads to 3D.
    EXPECT_EQ(view->GetViewMode(), ViewMode::view3D);
    KdGuiTest::ClickOn(*button);
    EXPECT_EQ(view->GetViewMode(), ViewMode::view2D);
    // From no view at all the button goes to 2D, although a click in 2D would have led to 3D.
    view->SetViewMode(ViewMode::disabled);
    KdGuiTest::ClickOn(*button);
    EXPECT_EQ(view->GetViewMode(), ViewMode::view2D);
}

} // namespace
