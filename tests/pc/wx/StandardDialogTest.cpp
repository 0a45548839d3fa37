/*
 * Creates a dialog through CreateStandardDialog, with a callback that fills it, and checks what
 * the helper adds to a bare wxDialog. A panel inside a panel carries a validator that counts,
 * which shows whether data transfer reaches below the first level. A click sent from the same
 * inner panel shows whether events stay inside the dialog.
 */
#include "pc/wx/StandardDialog.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/validate.h>

namespace {

using KdGuiTest::TestFrame;

// Counts the transfers that reach it.
class CountingValidator : public wxValidator {
public:
    explicit CountingValidator(int& transfers) : transfers_(transfers) {}
    // SetValidator keeps a clone and not the object passed in, so the clone must share the same
    // counter for the test to see its transfers.
    wxObject* Clone() const override { return new CountingValidator(transfers_); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override {
        ++transfers_;
        return true;
    }

private:
    int& transfers_;
};

TEST(StandardDialog, SizedByItsSizerValidatedThroughNestedPanelsAndKeepsItsEvents) {
    TestFrame frame;
    int eventsAtParent = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++eventsAtParent; });
    int transfers = 0;
    wxDialog dialog;
    wxWindow* field = nullptr;
    ASSERT_TRUE(CreateStandardDialog(dialog, frame.Get(), wxID_ANY, "Nested", wxDefaultPosition,
                                     wxDefaultSize, wxDEFAULT_DIALOG_STYLE, [&] {
                                         auto* sizer = new wxBoxSizer(wxVERTICAL);
                                         // With a border of 10 on each side, 240 by 160 needs a
                                         // client area of at least 260 by 180, the numbers checked
                                         // below.
                                         auto* panel = new wxPanel(&dialog, wxID_ANY, wxDefaultPosition,
                                                                   wxSize(240, 160));
                                         field = new wxPanel(panel);
                                         field->SetValidator(CountingValidator(transfers));
                                         sizer->Add(panel, 1, wxEXPAND | wxALL, 10);
                                         dialog.SetSizer(sizer);
                                     }));
    EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    // The hints leave room for the panel and its border.
    EXPECT_GE(dialog.GetClientSize().x, 260);
    EXPECT_GE(dialog.GetClientSize().y, 180);
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(transfers, 1);

    wxCommandEvent click(wxEVT_BUTTON, wxID_ANY);
    click.SetEventObject(field);
    // A button event climbs from field through panel to the dialog. Without the blocking style it
    // would go on to the frame and the count would be 1.
    field->ProcessWindowEvent(click);
    EXPECT_EQ(eventsAtParent, 0);
}

} // namespace
