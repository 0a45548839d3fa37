#pragma once

#include <wx/string.h>

#include <atomic>
#include <string>

class ModelBase;
class VtkWindowMixIn;

namespace Lua {

// What scripts reach of the program around them: the log for their output
// and errors, the main window's pages, the document model and the 3D view.
// The main window implements it; headless drivers implement it over stdout.
class GuiConnector {
public:
    virtual ~GuiConnector() = default;

    // One piece of text that carries its own line break.
    virtual void Print(const wxString& text) = 0;
    virtual void SwitchToVisuPanel() = 0;
    virtual void SwitchToTransferPanel() = 0;
    // The full path of the running program file, UTF-8.
    virtual std::string GetApplicationPath() = 0;
    // Null where there is no model or no view (headless drivers).
    virtual ModelBase* GetModel() = 0;
    virtual VtkWindowMixIn* GetView3D() = 0;
};

// The connector that script print, the panic handler, the module loader and
// every script-created object use. Set once, before the engine exists.
extern std::atomic<GuiConnector*> GlobalGuiConnector;

} // namespace Lua
