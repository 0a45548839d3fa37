#pragma once

#include <wx/string.h>

#include <atomic>
#include <string>

class ModelBase;
class vtkRenderer;
class wxImage;

namespace Lua {

// The 3D render view as scripts reach it: its renderer, a redraw and a
// picture of what it shows.
class View3D {
public:
    virtual ~View3D() = default;

    virtual vtkRenderer* GetRenderer() = 0;
    virtual void Render() = 0;
    // An empty image when the view cannot draw.
    virtual wxImage GrabImage(unsigned antialiasFrames) = 0;
};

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
    virtual View3D* GetView3D() = 0;
};

// The connector that script print, the panic handler, the module loader and
// every script-created object use. Set once, before the engine exists.
extern std::atomic<GuiConnector*> GlobalGuiConnector;

} // namespace Lua
