#pragma once

#include <json/value.h>

#include <vector>

class vtkCamera;
class vtkRenderer;

// What restores a camera: kept in a scan's settings as JSON.
struct CameraState {
    CameraState() = default;

    void ReadFrom(vtkCamera* camera);
    void ApplyTo(vtkCamera* camera) const;
    // Looks at the origin along +x with view up -z.
    static CameraState Default();

    // {"Position", "ViewUp", "FocalPoint": three numbers each, "ViewAngle"}.
    Json::Value ToJson() const;
    // All or nothing: false, and the state unchanged, unless every array has
    // three numeric elements (booleans count) and the angle is a number.
    bool FromJson(const Json::Value& value);

    double viewUp[3] = {0.0, 0.0, 0.0};
    double focalPoint[3] = {0.0, 0.0, 0.0};
    double position[3] = {0.0, 0.0, 0.0};
    double viewAngle = 0.0; // degrees
};

// The default camera, moved to frame the visible props; nothing for null.
void ResetCameraToDefault(vtkRenderer* renderer);

// A named 3D view: rotations of the default camera, some continuing from the
// camera the previous step left.
class ViewPreset {
public:
    struct Step {
        double azimuth;   // degrees
        double elevation; // degrees
        bool fromCurrent;
    };

    // 0 top, 1 front, 2 left, 3 right, 4 back, 5 frontleft, 6 frontright,
    // 7 backleft, 8 backright; a larger number has no steps.
    explicit ViewPreset(unsigned view);
    void Apply(vtkRenderer* renderer) const;
    const std::vector<Step>& GetSteps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

// Where a view halfWidth either side of its centre stands along a line from
// low to high: at centre while it shows the cursor, else at the cursor,
// moved in so that the view does not run past the nearer end of the line, or
// at the line's middle when the view is wider than the line.
double CentreShowing(double centre, double halfWidth, double cursor, double low, double high);

// Frames the 2D view's layout (its bounds) in a view of width x height
// pixels looking along x: the depth extent fills the height (the width
// extent fills the width in an upright view of an image scan), centred; a
// quick scan keeps its place along the line while that shows the cursor
// (mm along the line). The camera keeps its distance and direction.
void Frame2DLayout(vtkRenderer* renderer, const double bounds[6], int width, int height, bool quickScan,
                   double cursor);

// A deep copy; the caller owns its one reference.
vtkCamera* CloneCamera(vtkCamera* source);
