#pragma once

// The analysis page's tests share one process: the model, the unit system,
// the settings store and the private temporary folder are process-wide. The
// environment gives them folders of their own, seeds the stored colours and
// copies the scans the tests open from those made once for the build.

#include "tests/pc/wx/GuiEnvironment.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <functional>
#include <vector>

class VisuPanel;
class wxChoice;
class wxSliderCtrlDbl;

namespace WorkspaceTest {

// Folders and files made once for the test program.
struct Files {
    std::filesystem::path scan;      // an 8x8 image scan without audio comment
    std::filesystem::path audioScan; // the same with a WAV comment
    std::filesystem::path quickScan; // a quick scan
    std::filesystem::path cache;     // $XDG_CACHE_HOME
};
const Files& GetFiles();

// The stored colours the environment seeds (before the settings store is
// first opened): the surface X colour complete, the grid colour without its
// blue component, the invalid-area colour complete.
inline const unsigned char SeededSurfaceX[3] = {10, 20, 30};
inline const unsigned char SeededAmbiguous[3] = {1, 2, 3};

// Opens the scan in the model as the main window does and lets the views
// hear of it; an empty path closes the open scan.
void OpenScan(const std::filesystem::path& path, bool readOnly = false);

// The screen's pixels under the window, as they are shown now.
wxImage GrabScreen(const wxWindow& window);

// Presses on the slider's track at the fraction `from` of its width, drags
// to `to` in five steps (calling `during` after each) and releases.
void DragSlider(wxSliderCtrlDbl& slider, double from, double to, const std::function<void()>& during = {});

// Types a value into the slider's text field and confirms it.
void TypeInto(wxSliderCtrlDbl& slider, const wxString& text);

// Gives the choice the keyboard with a real click (its list closed again)
// and presses the keys, each handled before the next arrives.
void PressKeysIn(wxChoice& choice, const std::vector<int>& keys);

// Whether the bitmap shows the picture of the source folder's resources
// (size and colours of its visible pixels).
::testing::AssertionResult ShowsPicture(const wxBitmap& bitmap, const char* member);

// A shown frame holding the analysis page, in 2D, on a display big enough
// for its render view.
class PageFrame {
public:
    PageFrame();
    ~PageFrame();
    PageFrame(const PageFrame&) = delete;
    PageFrame& operator=(const PageFrame&) = delete;
    VisuPanel& Page() const { return *page_; }

private:
    KdGuiTest::TestFrame frame_;
    VisuPanel* page_;
};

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

} // namespace WorkspaceTest
