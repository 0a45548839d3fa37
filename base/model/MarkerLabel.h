#pragma once

#include <vtkSmartPointer.h>
#include <wx/colour.h>

#include <array>
#include <string>

class vtkCamera;
class vtkFollower;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;
class vtkTransformPolyDataFilter;
class vtkVectorText;

// The round numbered label beside a drill-hole or annotation glyph: the text
// on a filled disc inside a thin ring, all three turning to face the camera.
// Copies share the VTK objects.
class MarkerLabel {
public:
    MarkerLabel();

    // Builds the geometry around the current text.
    void Build();
    void SetText(const std::string& text);
    void SetScale(double scale);
    void SetCamera(vtkCamera* camera);
    void SetPosition(double x, double y, double z);
    void SetColors(const wxColour& ring, const wxColour& disc, const wxColour& text);
    void AddToRenderer(vtkRenderer* renderer);
    void RemoveFromRenderer(vtkRenderer* renderer);
    // The union of the three parts' bounds.
    std::array<double, 6> GetBounds() const;

    std::string GetText() const;
    const std::array<double, 3>& GetPosition() const { return position_; }
    vtkFollower* GetTextFollower() const;
    vtkFollower* GetRingFollower() const;
    vtkFollower* GetDiscFollower() const;
    vtkPolyData* GetRing() const;
    vtkPolyData* GetDisc() const;

private:
    void PlaceFollowers();

    double scale_ = 1.0;
    std::array<double, 3> position_{0.0, 0.0, 0.0};
    std::array<double, 3> textCentring_{0.0, 0.0, 0.0};
    vtkSmartPointer<vtkVectorText> text_;
    vtkSmartPointer<vtkTransformPolyDataFilter> centredText_;
    vtkSmartPointer<vtkPolyData> ring_;
    vtkSmartPointer<vtkPolyData> disc_;
    vtkSmartPointer<vtkPolyDataMapper> textMapper_;
    vtkSmartPointer<vtkPolyDataMapper> ringMapper_;
    vtkSmartPointer<vtkPolyDataMapper> discMapper_;
    vtkSmartPointer<vtkFollower> textFollower_;
    vtkSmartPointer<vtkFollower> ringFollower_;
    vtkSmartPointer<vtkFollower> discFollower_;
};

// Black on a light marker colour, white on a dark one (luminance above 128).
wxColour LabelDiscColour(const wxColour& marker);
