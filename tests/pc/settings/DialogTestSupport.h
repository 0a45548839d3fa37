#pragma once

#include <wx/image.h>
#include <wx/modalhook.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class wxDialog;
class wxWindow;

// Real input and outside checks for the dialog tests: events go through the
// X server as a user's would, the settings file is read by Python.
namespace KdDialogTest {

// Every value of a settings file as configparser reads it, keyed
// "Group/Name" ("Name" at the top level); none when there is no file.
std::map<std::string, std::string> SettingsFileValues(const std::filesystem::path& file);

// What the X server shows of a top-level window, saved under the test
// binary folder as <name>.png; an empty image when the grab failed.
wxImage Screenshot(wxWindow& window, const std::string& name);

// Shows the dialog modally and runs the steps one after the other, each a
// second after the previous one started and not before it ended, unless it
// opened a nested dialog (which blocks it until a later step closes that).
// Dialogs still open a few seconds after the last step has returned (or
// half a minute after the start) end with -1. The dialog's result.
int RunModal(wxDialog& dialog, const std::vector<std::function<void()>>& steps);

// The top-level window with this id, or null.
wxWindow* FindTopLevel(wxWindowID id);

// Answers every message box OK without showing it and keeps its text; other
// modal dialogs are shown as usual.
class MessageBoxes : public wxModalDialogHook {
public:
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    std::vector<wxString> shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

} // namespace KdDialogTest
