#include "pc/wx/SliderCtrlDbl.h"
#include "pc/wx/SpinCtrlDbl.h"
#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace {

using KdGuiTest::Pump;
using KdGuiTest::TestFrame;

// Sends a key to the text field as the toolkit does, for the cases that only
// need the control's key handling (RealKeys* tests go through the X server).
void PressKey(wxWindow* field, int key, int modifiers = wxMOD_NONE) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    event.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(event);
}

// Replaces the text as typing does, marking it modified.
void TypeText(wxTextCtrl* field, const wxString& text) {
    field->SelectAll();
    field->WriteText(text);
    field->MarkDirty();
}

// A spin control with value 100, increment 0.5, one decimal, its text field
// focused, and the changes it reported.
class SpinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        spin_ = new wxSpinCtrlDbl();
        ASSERT_TRUE(spin_->Create(frame_.Get(), 13600, wxEmptyString, wxPoint(10, 10), wxSize(120, -1), 0,
                                  -1e6, 1e6, 100, 0.5, -1));
        // Creation formats in general notation; one fixed decimal from here.
        spin_->SetDigits(1, wxSpinCtrlDbl::Notation::Fixed);
        spin_->Bind(wxEVT_COMMAND_SPINCTRL_UPDATED, [this](wxSpinEvent& event) { events_.push_back(event); });
        Pump();
        spin_->GetTextCtrl()->SetFocus();
        Pump();
        ASSERT_EQ(spin_->GetTextCtrl()->GetValue(), "100.0");
    }

    // Outlives the frame: closing it takes the focus from the field, which
    // commits the text and may report a change.
    std::vector<wxSpinEvent> events_;
    TestFrame frame_;
    wxSpinCtrlDbl* spin_ = nullptr;
};

TEST_F(SpinFixture, ModifiedArrowAndPageKeysStepByMultiples) {
    struct Case {
        int key;
        int modifiers;
        double increments;
    };
    const Case cases[] = {
        {WXK_UP, wxMOD_NONE, 1},          {WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL, 20},
        {WXK_PAGEDOWN, wxMOD_ALT, -1000}, {WXK_PAGEUP, wxMOD_SHIFT, 20},
        {WXK_DOWN, wxMOD_CONTROL, -10},
    };
    for (const Case& c : cases) {
        const double before = spin_->GetValue();
        events_.clear();
        PressKey(spin_->GetTextCtrl(), c.key, c.modifiers);
        EXPECT_DOUBLE_EQ(spin_->GetValue(), before + c.increments * 0.5) << c.key << " " << c.modifiers;
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].GetString(), spin_->GetTextCtrl()->GetValue());
        EXPECT_EQ(events_[0].GetEventObject(), spin_);
    }
}

TEST_F(SpinFixture, WheelWithoutRotationStepsDown) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 0;
    wheel.m_wheelDelta = 120;
    spin_->GetTextCtrl()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_DOUBLE_EQ(spin_->GetValue(), 99.5);
    wheel.m_wheelRotation = 120;
    wheel.SetControlDown(true);
    spin_->GetTextCtrl()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_DOUBLE_EQ(spin_->GetValue(), 104.5);
}

TEST_F(SpinFixture, EscapeRestoresAndEnterCommitsTypedText) {
    wxTextCtrl* field = spin_->GetTextCtrl();
    TypeText(field, "72");
    PressKey(field, WXK_UP);
    // A modified text is applied before the step.
    EXPECT_DOUBLE_EQ(spin_->GetValue(), 72.5);
    TypeText(field, "72");
    PressKey(field, WXK_ESCAPE);
    EXPECT_EQ(field->GetValue(), "72.5");
    EXPECT_DOUBLE_EQ(spin_->GetValue(), 72.5);

    events_.clear();
    TypeText(field, "12.25");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
    // The value is what the field shows.
    EXPECT_EQ(spin_->GetTextCtrl()->GetValue(), "12.2");
    EXPECT_DOUBLE_EQ(spin_->GetValue(), 12.2);
    EXPECT_EQ(events_.size(), 1u);
}

// Keys through the X server, as a user types them: the validator filters the
// characters before the field sees them, the control steps on the modified
// arrow and page keys, Escape puts back the value's text.
TEST_F(SpinFixture, RealKeysThroughTheXServer) {
    wxTextCtrl* field = spin_->GetTextCtrl();
    KdGuiTest::ClickOn(*field);
    wxUIActionSimulator input;
    struct Step {
        const char* typed;
        int key;
        int modifiers;
        const char* shown;
        double value;
    };
    const Step steps[] = {
        {"7a2x.5q", 0, 0, "72.5", 100},                          // letters but the exponent's are swallowed
        {"", WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL, "82.5", 82.5}, // typed text applied, then 20 increments
        {"", WXK_PAGEDOWN, wxMOD_ALT, "-417.5", -417.5},         // 1000 increments down
        {"9", WXK_ESCAPE, 0, "-417.5", -417.5},                  // Escape restores the text
        {"1,5", 0, 0, "15", -417.5},                             // a comma is no decimal point here
    };
    for (const Step& step : steps) {
        if (*step.typed) {
            field->SelectAll();
            input.Text(step.typed);
        }
        if (step.key != 0)
            input.Char(step.key, step.modifiers);
        Pump(250);
        EXPECT_EQ(field->GetValue(), step.shown) << step.typed << " " << step.key;
        EXPECT_DOUBLE_EQ(spin_->GetValue(), step.value) << step.typed << " " << step.key;
    }
}

TEST(SliderCtrlDbl, KeysAndTypedTextOnTheSlider) {
    // Outlives the frame, whose closing commits the field's text.
    std::vector<long> finals;
    TestFrame frame;
    auto* slider = new wxSliderCtrlDbl(frame.Get(), 13601, wxEmptyString, wxPoint(10, 60), wxSize(300, -1), 0,
                                       0, 1, 0, 0.6, 1);
    slider->Bind(wxEVT_COMMAND_SLIDER_UPDATED,
                 [&](wxCommandEvent& event) { finals.push_back(event.GetExtraLong()); });
    EXPECT_EQ(slider->GetSlider()->GetMax(), 2);
    slider->SetValue(1.2);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 1.2);
    EXPECT_EQ(slider->GetSlider()->GetValue(), 2);
    slider->SetValue(12);
    EXPECT_DOUBLE_EQ(slider->GetValue(), 1.2);

    slider->SetRange(0, 10);
    slider->SetIncrementAndDigits(0.1, -1);
    EXPECT_EQ(slider->GetFormat(), "%.1lf");
    // Through the X server: the letter is swallowed, Return commits.
    KdGuiTest::ClickOn(*slider->GetTextCtrl());
    slider->GetTextCtrl()->SelectAll();
    wxUIActionSimulator input;
    input.Text("1.23x456");
    input.Char(WXK_RETURN);
    Pump(250);
    EXPECT_NEAR(slider->GetValue(), 1.2345, 1e-12);
    EXPECT_EQ(slider->GetTextCtrl()->GetValue(), "1.2");
    ASSERT_FALSE(finals.empty());
    EXPECT_EQ(finals.back(), 1);
}

// Leaving the field hands over only what the user typed: a text the field was
// given or one already handed over sends nothing, however often the focus
// moves away (a message box, another control).
TEST(SliderCtrlDbl, LeavingTheFieldHandsOverOnlyTheUsersOwnEdit) {
    std::vector<double> finals;
    TestFrame frame;
    auto* slider = new wxSliderCtrlDbl(frame.Get(), 13602, wxEmptyString, wxPoint(10, 60), wxSize(300, -1), 0,
                                       0.5, 12, 6.3, 0.1, 1);
    auto* other = new wxButton(frame.Get(), wxID_ANY, "other", wxPoint(10, 120));
    slider->Bind(wxEVT_COMMAND_SLIDER_UPDATED, [&](wxCommandEvent& event) {
        if (event.GetExtraLong() != 0)
            finals.push_back(slider->GetValue());
    });
    wxTextCtrl* field = slider->GetTextCtrl();
    auto leave = [&] {
        field->SetFocus();
        Pump(50);
        other->SetFocus();
        Pump(50);
    };
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<double> sent;
    } steps[] = {
        {"focus in and out", [] {}, {}},
        {"a value set by the program", [&] { slider->SetValue(4.0); }, {}},
        {"a typed value", [&] { TypeText(field, "9"); }, {9.0}},
        {"the focus leaving again", [] {}, {}},
        {"a typed value committed with Enter",
         [&] {
             TypeText(field, "7.5");
             PressKey(field, WXK_RETURN);
         },
         {7.5}},
        {"the value the field shows typed again", [&] { TypeText(field, "7.5"); }, {7.5}},
    };
    for (const auto& s : steps) {
        finals.clear();
        s.act();
        leave();
        EXPECT_EQ(finals, s.sent) << s.step;
    }
    // Handed over without the focus moving, once.
    TypeText(field, "2");
    finals.clear();
    slider->CommitEdit();
    slider->CommitEdit();
    EXPECT_EQ(finals, std::vector<double>{2.0});
}

// Tab and Shift+Tab through the X server leave the field of either control,
// whose value is then the one typed; keys typed after that reach the control
// that has the focus, not the field.
TEST(DoubleValueCtrl, TabAndShiftTabLeaveTheFieldWithTheTypedValue) {
    TestFrame frame;
    new wxButton(frame.Get(), wxID_ANY, "before", wxPoint(10, 10));
    auto* spin = new wxSpinCtrlDbl();
    ASSERT_TRUE(spin->Create(frame.Get(), wxID_ANY, wxEmptyString, wxPoint(10, 60), wxSize(120, -1), 0, 0,
                             100, 6.3, 0.1, -1));
    spin->SetDigits(1, wxSpinCtrlDbl::Notation::Fixed);
    auto* slider = new wxSliderCtrlDbl(frame.Get(), wxID_ANY, wxEmptyString, wxPoint(10, 110),
                                       wxSize(300, -1), 0, 0.5, 12, 6.3, 0.1, 1);
    new wxButton(frame.Get(), wxID_ANY, "after", wxPoint(10, 160));
    Pump();
    const struct {
        DoubleValueCtrl* control;
        int modifiers;
    } cases[] = {{spin, wxMOD_NONE}, {spin, wxMOD_SHIFT}, {slider, wxMOD_NONE}, {slider, wxMOD_SHIFT}};
    wxUIActionSimulator input;
    for (const auto& c : cases) {
        const std::string name = c.control->GetName().utf8_string() + (c.modifiers ? " shift+Tab" : " Tab");
        c.control->SetValue(6.3);
        wxTextCtrl* field = c.control->GetTextCtrl();
        KdGuiTest::ClickOn(*field);
        field->SelectAll();
        input.Text("5");
        input.Char(WXK_TAB, c.modifiers);
        Pump(250);
        EXPECT_NE(wxWindow::FindFocus(), field) << name;
        EXPECT_DOUBLE_EQ(c.control->GetValue(), 5.0) << name;
        const wxString shown = field->GetValue();
        input.Char(WXK_TAB, c.modifiers);
        input.Text("7");
        Pump(250);
        EXPECT_EQ(field->GetValue(), shown) << name;
        EXPECT_DOUBLE_EQ(c.control->GetValue(), 5.0) << name;
    }
}

TEST(SliderCtrlDbl, ControlsAreCreatableByName) {
    for (const char* name : {"wxSliderCtrlDbl", "wxSpinCtrlDbl"}) {
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxControl)));
        delete object;
    }
}

TEST(SpinCtrlDbl, DecimalCommaUnderAGermanLocale) {
    if (!CommaDecimalLocale())
        GTEST_SKIP() << "no German locale could be generated";
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    {
        TestFrame frame;
        auto* spin = new wxSpinCtrlDbl();
        ASSERT_TRUE(spin->Create(frame.Get(), wxID_ANY, wxEmptyString, wxPoint(10, 10), wxSize(120, -1), 0, 0,
                                 10, 2.5, 0.5, -1));
        spin->SetDigits(1, wxSpinCtrlDbl::Notation::Fixed);
        EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "2,5");
        // Typed through the X server: here the comma is the decimal
        // separator and the point is swallowed like a letter.
        KdGuiTest::ClickOn(*spin->GetTextCtrl());
        spin->GetTextCtrl()->SelectAll();
        wxUIActionSimulator input;
        input.Text("3.,5");
        Pump(200);
        EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "3,5");
        input.Char(WXK_RETURN);
        Pump(200);
        EXPECT_DOUBLE_EQ(spin->GetValue(), 3.5);
        EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "3,5");
    }
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
