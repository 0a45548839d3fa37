#include "tests/pc/settings/DialogTestSupport.h"

#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/support/Paths.h"

#include <wx/dialog.h>
#include <wx/imagpng.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdio>
#include <sstream>

namespace KdDialogTest {

namespace {

std::string Output(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

} // namespace

std::map<std::string, std::string> SettingsFileValues(const std::filesystem::path& file) {
    std::map<std::string, std::string> values;
    if (!std::filesystem::exists(file))
        return values;
    std::istringstream lines(Output(std::string(KD_PYTHON) + " " +
                                    KdTest::SourcePath("tests/pc/settings/read_settings.py") + " '" +
                                    file.string() + "'"));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
}

wxImage Screenshot(wxWindow& window, const std::string& name) {
    const wxRect rect = window.GetScreenRect();
    const std::string path = KdTest::BuildPath("tests/pc/settings/") + name + ".png";
    std::remove(path.c_str());
    const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                                std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                                std::to_string(rect.y) + " +repage '" + path + "' 2>/dev/null";
    Output(command);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
        image.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    return image;
}

namespace {

int OpenModalDialogs() {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* open = dynamic_cast<wxDialog*>(window); open && open->IsModal())
            ++count;
    return count;
}

} // namespace

int RunModal(wxDialog& dialog, const std::vector<std::function<void()>>& steps) {
    std::size_t next = 0;
    bool running = false;
    int modalAtStart = 0;
    wxTimer timer;
    wxTimer stop;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // A step still busy waits, unless it has opened a nested dialog:
        // that one is the next step's to drive.
        if (running && OpenModalDialogs() <= modalAtStart) {
            timer.StartOnce(100);
            return;
        }
        const auto& step = steps[next++];
        if (next < steps.size())
            timer.StartOnce(1000);
        running = true;
        modalAtStart = OpenModalDialogs();
        step();
        running = false;
        if (next == steps.size())
            stop.StartOnce(4000);
    });
    stop.Bind(wxEVT_TIMER, [&stop](wxTimerEvent&) {
        // One loop per tick, innermost first: the toolkit's quit request
        // reaches the innermost running loop only, so ending the caller's
        // loop in the same tick would be lost and its dialog would wait for
        // input forever (a step whose click went astray leaves one open).
        for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious())
            if (auto* open = dynamic_cast<wxDialog*>(node->GetData()); open && open->IsModal()) {
                open->EndModal(-1);
                stop.StartOnce(500);
                return;
            }
    });
    // Also when a step hangs in a nested dialog that no later step closes.
    stop.StartOnce(30000 + 1000 * static_cast<int>(steps.size()));
    if (!steps.empty())
        timer.StartOnce(300);
    return dialog.ShowModal();
}

wxWindow* FindTopLevel(wxWindowID id) {
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetId() == id)
            return window;
    return nullptr;
}

int MessageBoxes::Enter(wxDialog* dialog) {
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        shown.push_back(box->GetMessage());
        return wxID_OK;
    }
    return wxID_NONE;
}

} // namespace KdDialogTest
