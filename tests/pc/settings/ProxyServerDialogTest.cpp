/*
 * Opens the proxy settings dialog for real, works it with simulated clicks and key presses, and
 * compares its widgets and its ProxyConfig record with what a user would expect. Each test starts
 * from a new dialog that the fixture has filled with the same enabled record. The work happens in
 * one step passed to RunModal, which blocks until that step's last click ends the dialog. Steps
 * mostly store what they see in locals of the test, and the expectations follow once RunModal has
 * returned. The fields can still be read then, because the end of a modal run hides the dialog
 * without destroying its controls.
 */
#include "pc/settings/ProxyServerDialog.h"
#include "tests/pc/settings/DialogTestSupport.h"
#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using KdDialogTest::RunModal;
using KdGuiTest::ClickOn;

// The tests build on these values: four digits in the port leave room for exactly one more before
// the field's limit of five, and the methods value must come back unchanged although no control is
// edited for it.
ProxyConfig EnabledRecord() {
    ProxyConfig record;
    record.SetEnabled(true);
    record.SetServer("proxy.local");
    record.SetPort(3128);
    record.SetUserName("anna");
    record.SetPassword("s3cret");
    record.SetAuthMethods(8);
    return record;
}

class ProxyServerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.Create(frame.Get());
        dialog.SetProxyConfig(EnabledRecord());
    }
    void TearDown() override { dialog.Destroy(); }

    // The id must belong to a text control of the dialog, since the cast result is dereferenced
    // unchecked. FindWindow also searches nested children.
    wxTextCtrl& Field(wxWindowID id) { return *dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); }
    wxTextCtrl& Port() { return Field(ProxyServerDialog::kPortId); }
    wxCheckBox& Enable() {
        return *dynamic_cast<wxCheckBox*>(dialog.FindWindow(ProxyServerDialog::kEnableId));
    }
    wxWindow& Button(wxWindowID id) { return *dialog.FindWindow(id); }

    // Real key presses into the port field, with the caret at its end: the
    // click leaves it where it lands, and the field swallows End and Home.
    void TypeIntoPort(const char* keys) {
        ClickOn(Port());
        wxUIActionSimulator input;
        // Five moves reach the end from wherever the click landed, as the field holds at most five
        // characters; surplus moves at the end change nothing.
        for (int i = 0; i < 5; ++i)
            input.Char(WXK_RIGHT);
        input.Text(keys);
        // The keys come back as events through the X server, so they need time to be handled
        // before a caller reads the field.
        KdGuiTest::Pump(200);
    }

    // Declared before the dialog, and therefore destroyed after it: the frame is the dialog's
    // parent.
    KdGuiTest::TestFrame frame;
    ProxyServerDialog dialog;
};

TEST_F(ProxyServerDialogTest, ShowsTheRecordAndCancelKeepsIt) {
    wxImage shot;
    wxWindow* focus = nullptr;
    const int result = RunModal(dialog, {[&] {
                                    // Taken before any click, which would move the focus.
                                    focus = wxWindow::FindFocus();
                                    shot = KdDialogTest::Screenshot(dialog, "ProxyServerDialog");
                                    Field(ProxyServerDialog::kServerId).ChangeValue("changed");
                                    ClickOn(Button(wxID_CANCEL));
                                }});
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.GetProxyConfig().GetServer(), "proxy.local");
    EXPECT_EQ(focus, &Field(ProxyServerDialog::kServerId)) << "the server field takes the focus when enabled";
    // Shows that the edit did reach the field, so the unchanged record above is due to Cancel and
    // not to a lost edit.
    EXPECT_EQ(Field(ProxyServerDialog::kServerId).GetValue(), "changed");
    EXPECT_EQ(Port().GetValue(), "3128");
    EXPECT_EQ(Field(ProxyServerDialog::kUserId).GetValue(), "anna");
    EXPECT_EQ(Field(ProxyServerDialog::kPasswordId).GetValue(), "s3cret");
    EXPECT_TRUE(Field(ProxyServerDialog::kPasswordId).HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(Enable().GetValue());
    // A failed grab gives an empty image, whose size would say nothing.
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(shot.GetSize(), dialog.GetSize());
}

TEST_F(ProxyServerDialogTest, PortFieldTakesDigitsAndEditingKeysOnly) {
    struct Step {
        const char* keys;
        const char* expected;
    };
    // The field starts as "3128"; each step types at its end.
    const Step steps[] = {
        {"abc", "3128"},   // letters are swallowed
        {"x-5.", "31285"}, // so are signs and points; the digit passes
        {"9", "31285"},    // a sixth digit is refused by the length limit
        {"\b", "3128"},    // Backspace works
    };
    std::vector<wxString> seen;
    const int result = RunModal(dialog, {[&] {
                                    for (const Step& step : steps) {
                                        TypeIntoPort(step.keys);
                                        seen.push_back(Port().GetValue());
                                    }
                                    wxUIActionSimulator input;
                                    // Starts from "3128" with the caret at the end. Two moves left
                                    // put it between "31" and "28", Delete leaves "318" and the
                                    // digit makes "3178". Had Home moved the caret to the front,
                                    // the result would be "7128".
                                    input.Char(WXK_HOME);
                                    input.Char(WXK_LEFT);
                                    input.Char(WXK_LEFT);
                                    input.Char(WXK_DELETE);
                                    input.Char('7');
                                    KdGuiTest::Pump(200);
                                    seen.push_back(Port().GetValue());
                                    ClickOn(Button(wxID_OK));
                                }});
    // Must hold before the loop indexes the vector: one value for each step and one for the edit
    // inside the number.
    ASSERT_EQ(seen.size(), std::size(steps) + 1);
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(seen[i], steps[i].expected) << "after typing \"" << steps[i].keys << "\"";
    EXPECT_EQ(seen.back(), "3178") << "Home is swallowed; Left, Delete and a digit edit inside the number";
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetProxyConfig().GetPort(), 3178);
}

TEST_F(ProxyServerDialogTest, OkRefusesAPortNoProxyCanHaveAndStaysOpen) {
    // Typed keys cannot make "8o8o", but pasted text reaches the field as it is.
    for (const char* text : {"70000", "8o8o"}) {
        // Hooked in before the dialog runs, so that the refusal is answered at once instead of
        // blocking the step. A new object for each text keeps the count at one.
        KdDialogTest::MessageBoxes boxes;
        bool openAfterOk = false;
        const int result = RunModal(dialog, {[&] {
                                        // Sets the text directly, without key events, so the
                                        // filter on typed keys does not apply.
                                        Port().ChangeValue(text);
                                        ClickOn(Button(wxID_OK));
                                        // Still modal means that OK did not end the dialog; Cancel
                                        // then has to, or RunModal would wait for its timeout.
                                        openAfterOk = dialog.IsModal();
                                        ClickOn(Button(wxID_CANCEL));
                                    }});
        EXPECT_TRUE(openAfterOk) << text;
        EXPECT_EQ(result, wxID_CANCEL) << text;
        ASSERT_EQ(boxes.shown.size(), 1u) << text;
        EXPECT_TRUE(boxes.shown[0].Contains("65535")) << boxes.shown[0];
        EXPECT_EQ(dialog.GetProxyConfig().GetPort(), 3128) << text;
    }
}

TEST_F(ProxyServerDialogTest, OkTakesTheFieldsAndAnEmptyPortMeansTheDefault) {
    const int result = RunModal(dialog, {[&] {
                                    Field(ProxyServerDialog::kServerId).ChangeValue("10.1.2.3");
                                    // One Backspace for each digit of "3128".
                                    TypeIntoPort("\b\b\b\b");
                                    KdGuiTest::Pump(200);
                                    ClickOn(Button(wxID_OK));
                                }});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Port().GetValue(), "");
    const ProxyConfig& record = dialog.GetProxyConfig();
    EXPECT_EQ(record.GetServer(), "10.1.2.3");
    EXPECT_EQ(record.GetPort(), ProxyConfig::kDefaultPort);
    EXPECT_EQ(record.GetUserName(), "anna");
    EXPECT_EQ(record.GetPassword(), "s3cret");
    EXPECT_EQ(record.GetAuthMethods(), 8) << "the dialog does not touch the methods";
    EXPECT_TRUE(record.IsEnabled());
}

TEST_F(ProxyServerDialogTest, UncheckingDisablesTheFourFieldsAndKeepsTheirValues) {
    const wxWindowID fields[] = {ProxyServerDialog::kServerId, ProxyServerDialog::kPortId,
                                 ProxyServerDialog::kUserId, ProxyServerDialog::kPasswordId};
    std::vector<bool> enabledAfterUncheck;
    std::vector<bool> enabledAfterCheck;
    // Both flags start with the value the test rejects, so a step that never ran fails the
    // expectations.
    bool recordFlag = true;
    bool labelsEnabled = false;
    const int result = RunModal(dialog, {[&] {
                                    ClickOn(Enable());
                                    for (const wxWindowID id : fields)
                                        enabledAfterUncheck.push_back(Field(id).IsEnabled());
                                    // Read while the dialog is still open, before OK could have
                                    // copied anything.
                                    recordFlag = dialog.GetProxyConfig().IsEnabled();
                                    // Starts true and turns false at the first disabled label; the
                                    // labels are looked for among the children of the dialog's
                                    // direct children.
                                    labelsEnabled = true;
                                    for (wxWindow* child : dialog.GetChildren())
                                        for (wxWindow* inner : child->GetChildren())
                                            if (inner->GetId() == wxID_STATIC)
                                                labelsEnabled = labelsEnabled && inner->IsEnabled();
                                    KdDialogTest::Screenshot(dialog, "ProxyServerDialogDisabled");
                                    ClickOn(Enable());
                                    for (const wxWindowID id : fields)
                                        enabledAfterCheck.push_back(Field(id).IsEnabled());
                                    // The third click leaves the box unchecked again, so OK is
                                    // tested with a disabled proxy.
                                    ClickOn(Enable());
                                    ClickOn(Button(wxID_OK));
                                }});
    EXPECT_EQ(enabledAfterUncheck, std::vector<bool>(4, false));
    EXPECT_EQ(enabledAfterCheck, std::vector<bool>(4, true));
    EXPECT_FALSE(recordFlag) << "the dialog's record follows the box at once";
    EXPECT_TRUE(labelsEnabled);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FALSE(dialog.GetProxyConfig().IsEnabled());
    EXPECT_EQ(dialog.GetProxyConfig().GetServer(), "proxy.local") << "values stay while disabled";
    EXPECT_EQ(Field(ProxyServerDialog::kUserId).GetValue(), "anna");
}

TEST_F(ProxyServerDialogTest, DisabledRecordFocusesTheCheckBox) {
    ProxyConfig record = EnabledRecord();
    record.SetEnabled(false);
    // Replaces the enabled record from SetUp before the dialog is shown, as the initial focus
    // depends on it.
    dialog.SetProxyConfig(record);
    wxWindow* focus = nullptr;
    bool serverEnabled = true;
    RunModal(dialog, {[&] {
                 focus = wxWindow::FindFocus();
                 serverEnabled = Field(ProxyServerDialog::kServerId).IsEnabled();
                 ClickOn(Button(wxID_CANCEL));
             }});
    EXPECT_EQ(focus, &Enable());
    EXPECT_FALSE(serverEnabled);
}

} // namespace
