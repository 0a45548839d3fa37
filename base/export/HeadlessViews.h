#pragma once

#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

class Model;

// Plain VTK off-screen windows for a model's 2D and 3D renderers, for
// drivers without a GUI: the factory renders copies of scenes that a window
// has drawn once. Needs an X display; the windows leave the model when this
// goes.
class HeadlessViews {
public:
    HeadlessViews(Model& model, int width2D, int height2D, int width3D, int height3D);
    ~HeadlessViews();
    HeadlessViews(const HeadlessViews&) = delete;
    HeadlessViews& operator=(const HeadlessViews&) = delete;

    vtkRenderWindow* GetWindow2D() const { return window2D_; }
    vtkRenderWindow* GetWindow3D() const { return window3D_; }

private:
    Model& model_;
    vtkSmartPointer<vtkRenderWindow> window2D_;
    vtkSmartPointer<vtkRenderWindow> window3D_;
};
