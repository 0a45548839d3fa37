// The project information editor on the test display, typed into with real
// key events.

#include "pc/transfer/ProjectInfoEditor.h"

#include "base/project/LocalProjectContainer.h"
#include "base/project/Project.h"
#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {
using KdGuiTest::Pump;

// Both projects lie in one temporary container, so a name typed for Wall can clash with Pier's.
// The stored comment "old" lets a test see whether a cancelled edit left the information alone.
class Editor : public testing::Test {
protected:
    Editor() {
        EXPECT_TRUE(container.Load(nullptr));
        wall = container.CreateProject("Wall");
        EXPECT_TRUE(container.CreateProject("Pier"));
        ProjectInfo info = wall->GetInfo();
        info.SetComment("old");
        wall->SetInfo(info);
    }

    wxTextCtrl* Field(wxDialog& dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); }

    // Replaces the name field's text by typing, then gives the dialog to check.
    void TypeName(wxDialog& dialog, const wxString& text) {
        wxTextCtrl* name = Field(dialog, ProjectInfoEditor::kNameId);
        KdGuiTest::ClickOn(*name);
        Pump();
        // Selecting and deleting first empties the field, so the empty case needs no typing and
        // the other texts do not mix with the old name.
        name->SelectAll();
        wxUIActionSimulator().Char(WXK_DELETE);
        if (!text.empty())
            wxUIActionSimulator().Text(text.utf8_str());
        Pump(300);
        // Runs the update handlers now instead of at the next idle time, so that the OK button's
        // state belongs to the text just typed.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }

    // The container takes its path from the folder, so the folder must be declared first. It is
    // then also destroyed after the members that use it.
    KdTest::TempFolder folder{"kd-info-editor"};
    LocalProjectContainer container{wxString::FromUTF8(folder.Path().string())};
    std::shared_ptr<Project> wall;
    KdGuiTest::TestFrame frame;
};

TEST_F(Editor, OkIsEnabledOnlyForAFreeName) {
    // Blanks at the ends and letter case do not count: "PIER " clashes with Pier. "WALL" is
    // accepted because that name belongs to the edited project itself.
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"   ", false}, {"", false},    {"pier", false},   {"PIER ", false},
                 {"WALL", true}, {"Wall", true}, {" Bridge", true}, {"Wall 2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ProjectInfoEditor dialog(wall.get(), frame.Get());
        // Starts as the opposite of the expected state, so the check fails if the input below did
        // not run.
        bool enabled = !c.enabled;
        wxString shown;
        KdGuiTest::ShowModalWith(dialog, [&] {
            TypeName(dialog, c.typed);
            shown = Field(dialog, ProjectInfoEditor::kNameId)->GetValue();
            enabled = dialog.FindWindow(wxID_OK)->IsEnabled();
            // Ending with Cancel leaves Wall's name as it is, so the next case starts from the
            // same two projects.
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(shown, c.typed);
        EXPECT_EQ(enabled, c.enabled);
    }
    EXPECT_EQ(wall->GetInfo().GetProjectname(), "Wall");
}

TEST_F(Editor, OkStoresTrimmedTextsAndCancelNothing) {
    {
        ProjectInfoEditor dialog(wall.get(), frame.Get());
        EXPECT_EQ(dialog.GetClassInfo()->GetClassName(), wxString("ProjectInfoEditor"));
        const int result = KdGuiTest::ShowModalWith(dialog, [&] {
            EXPECT_EQ(Field(dialog, ProjectInfoEditor::kCommentId)->GetValue(), "old");
            TypeName(dialog, "Changed");
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(wall->GetInfo().GetProjectname(), "Wall");
        EXPECT_EQ(wall->GetInfo().GetComment(), "old");
    }
    ProjectInfoEditor dialog(wall.get(), frame.Get());
    const int result = KdGuiTest::ShowModalWith(dialog, [&] {
        TypeName(dialog, "  Bridge East ");
        Field(dialog, ProjectInfoEditor::kLocationId)->SetValue("\tHall 3 ");
        // The blanks at the start and the line break at the end go, while the break between the
        // two lines stays.
        Field(dialog, ProjectInfoEditor::kCommentId)->SetValue("  first line\nsecond line\n");
        KdGuiTest::ClickOn(*dialog.FindWindow(wxID_OK));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(wall->GetInfo().GetProjectname(), "Bridge East");
    EXPECT_EQ(wall->GetInfo().GetLocation(), "Hall 3");
    EXPECT_EQ(wall->GetInfo().GetComment(), "first line\nsecond line");
}

TEST_F(Editor, WithoutAProjectNothingIsShownOrStored) {
    ProjectInfoEditor dialog(nullptr, frame.Get());
    // With a null project both transfers must answer false instead of using the pointer.
    EXPECT_FALSE(dialog.TransferDataToWindow());
    EXPECT_FALSE(dialog.TransferDataFromWindow());
}

} // namespace
