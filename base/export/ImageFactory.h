#pragma once

#include "base/export/ExtentBox.h"

#include <vtkSmartPointer.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <array>
#include <map>

class ModelBase;
class vtkImageData;
class vtkOpenGLRenderWindow;
class vtkOpenGLRenderer;
class vtkRenderer;
class wxDir;

// Pictures of the open scan's views drawn off-screen from copies of the live
// scenes, without touching the windows on screen; the export of chosen views
// as image files. GUI thread only.
class ImageFactory {
public:
    // A set of views is the bitwise or of their flags.
    enum View : int {
        CrossSectionX = 1,
        CrossSectionY = 2,
        TopView = 4,
        EMSensor = 8,
        // Not a view: the whole 2D layout, for GetViewBounds.
        Layout2D = 16,
        Current2D = 32,
        Current3D = 64,
    };
    enum ImageType : int { Png = 1, Jpeg = 2, Bmp = 4 };

    // What an export writes: views of one image type into one folder.
    struct ExportSettings {
        int views = 0;
        wxString folder;
        // The files are named base name, "_", view name, ".", extension.
        wxString baseName;
        int width = 0;  // pixels
        int height = 0; // pixels
        int imageType = Png;
    };

    // Settings bound to a factory that outlives the job.
    class Job {
    public:
        Job(ImageFactory* factory, const ExportSettings& settings) : factory_(factory), settings_(settings) {}

        // One target per selected view; false, and nothing added, for a base
        // name that is no valid file name or an unknown image type.
        bool GetTargetFileNames(std::map<int, wxFileName>& targets) const;
        // Whether any target name is taken already, by a file, a folder or
        // a link.
        bool TargetsExist() const;
        bool Run();

    private:
        ImageFactory* factory_;
        ExportSettings settings_;
    };

    // The model outlives the factory; its renderers are read now.
    explicit ImageFactory(ModelBase* model);

    // Null for a flag or type outside the tables.
    const wxString* GetViewName(int view) const;
    const wxString* GetImageExtension(int type) const;

    // Whether an off-screen window can be made here; a success holds for the
    // rest of the process, a failure is probed again on the next call.
    bool IsOffscreenSupported();

    // World bounds (xmin, xmax, ymin, ymax, zmin, zmax) of a view or of the
    // whole 2D layout; zeros for anything else.
    std::array<double, 6> GetViewBounds(int selector) const;
    // The view's rectangle in that renderer's display pixels (origin bottom
    // left), each range minimum first; the third range is 0..0.
    std::array<double, 6> GetViewDisplayBounds(vtkRenderer* renderer, int view) const;
    // Centres the renderer's camera on the box (on the cursor across a quick
    // scan) and frames the longer cursor line, zoom times.
    void FitCamera(vtkRenderer* renderer, const ExtentBox& box, float zoom) const;

    // The current 2D view (or for 64 the 3D view) as shown, at the window's
    // aspect ratio with its longer side the longer requested one. An empty
    // image without a window, one without pixels when the read-back failed.
    vtkSmartPointer<vtkImageData> RenderView(int view, int width, int height);
    // The 2D layout with the radar views that are not in views greyed out;
    // empty or without pixels as RenderView.
    vtkSmartPointer<vtkImageData> RenderPreview(int width, int height, int views);

    Job CreateJob(const ExportSettings& settings) { return {this, settings}; }
    // Writes one file per selected view into the folder; false when nothing
    // can be exported (no scan, no view, no folder, an invalid base name) or
    // any file was not written. The EM view settings are those of the start
    // again when it returns, also by an exception.
    bool ExportViews(int views, const wxDir& folder, const wxString& baseName, int width, int height,
                     int imageType);

    // Writes the image through a temporary file in the target's folder; the
    // target is replaced only by a complete file. False, and no file left
    // behind, when it was not written.
    static bool WriteImage(vtkImageData* image, const wxFileName& target, int imageType);
    // Not empty, not "." or "..", no control character and none of \/:*?"<>|
    // whatever the platform, so that names stay portable to the device drives.
    static bool IsValidFileName(const wxString& name);

private:
    class Window2D;

    // One rendering of the whole 2D layout at the export size, cut into the
    // selected views.
    void RenderLayoutViews(vtkOpenGLRenderWindow* window, const ExtentBox& imageBox, const int selected[],
                           int count, class CompositeView& composite);

    ModelBase* model_;
    vtkOpenGLRenderer* renderer2D_;
    vtkOpenGLRenderer* renderer3D_;
    vtkOpenGLRenderWindow* renderWindow_;
    std::map<int, wxString> viewNames_;
    std::map<int, wxString> imageTypes_;
};
