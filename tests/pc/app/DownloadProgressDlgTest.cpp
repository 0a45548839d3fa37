// The download progress dialog in this process, on the display of the test
// run.

#include "pc/app/DownloadProgressDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/init.h>

namespace {

// Checks the progress dialog through a listener that counts cancellations, the gauge's value and
// the label's text. The fixture makes a new dialog for each test and ends it with Destroy. main
// has to start the toolkit before the tests run, because no window can be made earlier.
class CountingListener : public DownloadProgressDlg::Listener {
public:
    void OnCancel() override { ++calls; }
    int calls = 0;
};

class DownloadProgressDlgTest : public ::testing::Test {
protected:
    DownloadProgressDlgTest()
        : dialog_(new DownloadProgressDlg(nullptr, 13200, "Download", wxDefaultPosition, wxSize(400, 300),
                                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)) {}
    ~DownloadProgressDlgTest() override { dialog_->Destroy(); }

    wxGauge& Gauge() const { return *wxStaticCast(dialog_->FindWindow(13202), wxGauge); }

    DownloadProgressDlg* dialog_;
};

TEST_F(DownloadProgressDlgTest, CancelTellsEachListenerOnceAndHides) {
    CountingListener listener;
    dialog_->AddListener(&listener);
    // Added twice on purpose: one press must still give one call, not two.
    dialog_->AddListener(&listener);
    dialog_->Show();
    ASSERT_TRUE(dialog_->IsShown());
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(dialog_->FindWindow(wxID_CANCEL));
    dialog_->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_FALSE(dialog_->IsShown());
}

TEST_F(DownloadProgressDlgTest, ShowsTheIntegerPart) {
    struct Case {
        double percent;
        int shown;
    };
    // 99.9 is cut to 99, not rounded to 100, and 250.0 stops at the gauge's end, 100.
    for (const Case c : {Case{99.9, 99}, Case{0.4, 0}, Case{100.0, 100}, Case{250.0, 100}}) {
        dialog_->SetProgress(c.percent);
        EXPECT_EQ(Gauge().GetValue(), c.shown) << c.percent;
    }
    // An unknown size pulses instead of dividing by zero.
    dialog_->SetProgress(-1.0);
    EXPECT_EQ(Gauge().GetRange(), 100);
}

TEST_F(DownloadProgressDlgTest, CustomMessageReplacesTheLabel) {
    dialog_->SetCustomMessage("Fetching the package");
    dialog_->InitDialog();
    EXPECT_EQ(dialog_->FindWindow(13201)->GetLabel(), "Fetching the package");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    // Reached only after a successful start; a failed one returns 1 before any test runs. The
    // result is kept first, as the cleanup ends the toolkit.
    wxEntryCleanup();
    return result;
}
