#pragma once

#include <functional>

class VtkWindowMixIn;
class wxWindow;

// What the analysis page's pages ask of the main window: the report, export
// and preview roads live there, above this library. The main window fills
// the table while it exists; an empty entry counts as unavailable.
struct WorkspaceCommands {
    std::function<bool(int format)> generateReport;
    std::function<bool(wxWindow* parent)> export3D;
    std::function<void()> showImageExportDialog;
    std::function<bool()> is3DViewShown;
    std::function<bool()> canExportImages;
    std::function<bool()> canGenerateReport;
    std::function<VtkWindowMixIn*()> getViewMixIn;

    // The table in use; empty until the main window sets it.
    static const WorkspaceCommands& Get();
    static void Set(WorkspaceCommands commands);
};
