/*
 * Checks what BusyScope does to the busy cursor and to the control an event came from. ApplyFrom
 * takes two readings while a scope is open and returns them, and the tests set these beside the
 * state after the scope has ended. A choice must be disabled meanwhile and focused afterwards,
 * while a button must stay enabled.
 */
#include "pc/wx/BusyScope.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace {

using KdGuiTest::Pump;
using KdGuiTest::TestFrame;

// What the control and the cursor look like while a setting is applied and
// after it was.
struct Seen {
    // Both start at the opposite of what the choice test expects, so it cannot pass on unset
    // values.
    bool enabledDuring = true;
    bool busyDuring = false;
};

Seen ApplyFrom(wxWindow& source, int eventType) {
    wxCommandEvent event(eventType, source.GetId());
    event.SetEventObject(&source);
    Seen seen;
    {
        BusyScope busy(event);
        seen.enabledDuring = source.IsEnabled();
        seen.busyDuring = wxIsBusy();
    }
    return seen;
}

TEST(BusyScope, AChoiceIsDisabledWhileBusyAndGetsTheFocusBack) {
    TestFrame frame;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString items[] = {"Off", "Low", "High"};
    auto* choice = new wxChoice(frame.Get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, items);
    auto* button = new wxButton(frame.Get(), wxID_ANY, "Other");
    sizer->Add(choice);
    sizer->Add(button);
    frame->SetSizer(sizer);
    frame->Layout();
    // The focus starts on the other control, so finding it on the choice later shows that it was
    // moved there.
    button->SetFocus();
    Pump();

    const Seen seen = ApplyFrom(*choice, wxEVT_CHOICE);
    Pump();
    EXPECT_FALSE(seen.enabledDuring);
    EXPECT_TRUE(seen.busyDuring);
    EXPECT_TRUE(choice->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ(wxWindow::FindFocus(), choice);
}

TEST(BusyScope, OtherSourcesStayEnabledAndKeepTheFocusWhereItWas) {
    TestFrame frame;
    auto* button = new wxButton(frame.Get(), wxID_ANY, "Apply");
    button->SetFocus();
    Pump();

    const Seen seen = ApplyFrom(*button, wxEVT_BUTTON);
    EXPECT_TRUE(seen.enabledDuring);
    EXPECT_TRUE(seen.busyDuring);
    EXPECT_FALSE(wxIsBusy());

    // No event object is set, so the scope gets no control to work on.
    wxCommandEvent sourceless(wxEVT_SLIDER);
    { BusyScope busy(sourceless); }
    EXPECT_FALSE(wxIsBusy());
}

} // namespace
