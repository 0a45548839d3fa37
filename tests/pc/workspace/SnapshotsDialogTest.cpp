/*
 * Exercises the dialog that adds, restores and deletes the snapshots stored in a scan file. The
 * fixture copies the sample scan and opens the copy in the Model before a test creates the dialog,
 * because the dialog works on the Model's current scan. Tools are triggered by events sent to the
 * toolbar, and the outcome is compared between the list, the Model and the file as h5dump sees it.
 */
#include "pc/workspace/SnapshotsDialog.h"

#include "base/model/Model.h"
#include "pc/workspace/VisuPanel.h"
#include "tests/pc/workspace/WorkspaceTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/toolbar.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using KdGuiTest::Pump;

// GetInstance() hands out the base type, while the snapshot functions are called on Model.
Model& TheModel() { return static_cast<Model&>(*Model::GetInstance()); }

class SnapshotsDialogTest : public ::testing::Test {
protected:
    SnapshotsDialogTest() {
        std::filesystem::copy_file(WorkspaceTest::GetFiles().scan, scan_);
        WorkspaceTest::OpenScan(scan_);
    }
    ~SnapshotsDialogTest() override { WorkspaceTest::OpenScan({}); }

    void Open() { dialog_ = std::make_unique<SnapshotsDialog>(&frame_.Page()); }
    wxToolBar& Tools() const {
        return *static_cast<wxToolBar*>(dialog_->FindWindow(SnapshotsDialog::ID_TOOLBAR));
    }
    bool ToolEnabled(int id) const {
        // Brings the tool states up to date at once instead of waiting for idle time.
        dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return Tools().GetToolEnabled(id);
    }
    void Use(int tool) const {
        // The event is handled before Use returns, so a test can check the result directly. The
        // tool's enabled state is not consulted on this way; ToolEnabled covers that separately.
        wxCommandEvent event(wxEVT_TOOL, tool);
        event.SetEventObject(&Tools());
        Tools().ProcessWindowEvent(event);
    }
    // The names of the snapshot groups in the file, as h5dump lists them.
    std::string SnapshotGroups() const {
        // The pattern asks for a slash after "Snapshots", so the parent group itself does not
        // match. Without snapshots the result is an empty string.
        const std::string command =
            "h5dump -n '" + scan_.string() + "' | grep -o '/UserSettings/Snapshots/.*'";
        // pclose serves as the deleter and also waits for the command to end. If popen fails, the
        // pointer is null and the loop is skipped.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string output;
        char buffer[256];
        while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
            output += buffer;
        return output;
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        wxListCtrl& list = *dialog_->GetList();
        for (long i = 0; i < list.GetItemCount(); ++i)
            items.push_back(list.GetItemText(i).utf8_string());
        return items;
    }

    WorkspaceTest::PageFrame frame_;
    KdTest::TempFolder folder_{"kd-snapshots"};
    // Built from folder_, which therefore has to be declared before it.
    std::filesystem::path scan_ = folder_.Path("snapshots.zscan");
    std::unique_ptr<SnapshotsDialog> dialog_;
};

TEST_F(SnapshotsDialogTest, ToolsFollowTheSnapshotsAndTheSelection) {
    Open();
    EXPECT_FALSE(ToolEnabled(SnapshotsDialog::ID_DELETE_ALL));
    EXPECT_FALSE(ToolEnabled(SnapshotsDialog::ID_DELETE));
    EXPECT_FALSE(ToolEnabled(SnapshotsDialog::ID_EDIT));
    Use(SnapshotsDialog::ID_ADD);
    EXPECT_TRUE(ToolEnabled(SnapshotsDialog::ID_DELETE_ALL));
    EXPECT_TRUE(ToolEnabled(SnapshotsDialog::ID_DELETE));
    // A state of 0 under the "selected" mask clears the selection of item 0. The snapshot itself
    // stays, so just the tools that need a selection go off.
    dialog_->GetList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    EXPECT_FALSE(ToolEnabled(SnapshotsDialog::ID_DELETE));
    EXPECT_FALSE(ToolEnabled(SnapshotsDialog::ID_EDIT));
}

TEST_F(SnapshotsDialogTest, AddSelectsTheNewItemAndTheFileHoldsIt) {
    Open();
    Use(SnapshotsDialog::ID_ADD);
    Use(SnapshotsDialog::ID_ADD);
    // Fatal, because the next lines read the snapshots at index 0 and 1.
    ASSERT_EQ(TheModel().GetSnapshotCount(), 2);
    const std::vector<std::string> expected = {TheModel().GetSnapshotByIndex(0).name,
                                               TheModel().GetSnapshotByIndex(1).name};
    EXPECT_EQ(Items(), expected);
    wxListCtrl& list = *dialog_->GetList();
    // The search starts before the first item; the result 1 is the second snapshot, the one added
    // last.
    EXPECT_EQ(list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    const std::string groups = SnapshotGroups();
    for (const auto& name : expected)
        EXPECT_NE(groups.find("/UserSettings/Snapshots/" + name), std::string::npos) << groups;
    dialog_->Show();
    Pump(500);
    // A second dialog lists what the file holds.
    Open();
    EXPECT_EQ(Items(), expected);
}

TEST_F(SnapshotsDialogTest, ActivatingAnItemRestoresItsSettings) {
    ModelBase* model = Model::GetInstance();
    const double permittivity = model->GetPermittivity();
    Open();
    Use(SnapshotsDialog::ID_ADD);
    // Moves the value away from the one in the snapshot, so that the restoring can be seen. The
    // check below makes sure the model accepted it.
    model->SetPermittivity(permittivity + 2);
    ASSERT_NE(model->GetPermittivity(), permittivity);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, SnapshotsDialog::ID_LIST);
    // The event is made by hand, so the index of the activated item has to be filled in.
    activate.m_itemIndex = 0;
    activate.SetEventObject(dialog_->GetList());
    dialog_->GetList()->ProcessWindowEvent(activate);
    EXPECT_DOUBLE_EQ(model->GetPermittivity(), permittivity);
}

TEST_F(SnapshotsDialogTest, DeleteAndDeleteAllEmptyTheFile) {
    Open();
    for (int i = 0; i < 3; ++i)
        Use(SnapshotsDialog::ID_ADD);
    // Works without a selection step, since adding leaves the newest item selected. Three
    // snapshots become two.
    Use(SnapshotsDialog::ID_DELETE);
    EXPECT_EQ(TheModel().GetSnapshotCount(), 2);
    EXPECT_EQ(Items().size(), 2u);
    Use(SnapshotsDialog::ID_DELETE_ALL);
    EXPECT_EQ(TheModel().GetSnapshotCount(), 0);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(SnapshotGroups(), "");
}

TEST_F(SnapshotsDialogTest, AFailedAddInsertsNothing) {
    Open();
    // Overwritten after the scan and the dialog were opened, so that the write of the new snapshot
    // fails.
    std::ofstream(scan_, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    Use(SnapshotsDialog::ID_ADD);
    EXPECT_TRUE(Items().empty());
    Pump();
}

} // namespace
