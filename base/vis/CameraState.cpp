/*
 * Stores a camera's placement, converts it to and from JSON, and points cameras for the 3D presets
 * and the 2D layout. CameraState carries the values between these uses, and ApplyTo writes them to
 * a camera. A preset starts from the default camera and turns it step by step, while the 2D
 * framing reads the current camera, changes its y and z, and writes it back.
 */
#include "base/vis/CameraState.h"

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>

namespace {

// Each member of the JSON form with the array it holds.
constexpr const char* PositionKey = "Position";
constexpr const char* ViewUpKey = "ViewUp";
constexpr const char* FocalPointKey = "FocalPoint";
constexpr const char* ViewAngleKey = "ViewAngle";

Json::Value ArrayOf(const double v[3]) {
    Json::Value array(Json::arrayValue);
    for (int i = 0; i < 3; ++i)
        array.append(Json::Value(v[i]));
    return array;
}

// Older files may hold booleans where numbers belong; they read as 0 or 1.
bool IsNumber(const Json::Value& value) { return value.isNumeric() || value.isBool(); }

// jsoncpp throws when text is read as a number, so every element is tested.
bool IsTriple(const Json::Value& value) {
    // A longer array passes too; ReadTriple takes its first three elements.
    if (!value.isArray() || value.size() < 3)
        return false;
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        if (!IsNumber(value[i]))
            return false;
    return true;
}

void ReadTriple(const Json::Value& value, double v[3]) {
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        v[i] = value[i].asDouble();
}

} // namespace

void CameraState::ReadFrom(vtkCamera* camera) {
    camera->GetViewUp(viewUp);
    camera->GetFocalPoint(focalPoint);
    camera->GetPosition(position);
    viewAngle = camera->GetViewAngle();
}

void CameraState::ApplyTo(vtkCamera* camera) const {
    camera->SetViewUp(viewUp);
    camera->SetFocalPoint(focalPoint);
    camera->SetPosition(position);
    camera->SetViewAngle(viewAngle);
}

CameraState CameraState::Default() {
    CameraState state;
    state.viewUp[2] = -1.0;
    state.position[0] = -1.0;
    state.viewAngle = 30.0;
    return state;
}

Json::Value CameraState::ToJson() const {
    Json::Value value(Json::objectValue);
    value[PositionKey] = ArrayOf(position);
    value[ViewUpKey] = ArrayOf(viewUp);
    value[FocalPointKey] = ArrayOf(focalPoint);
    value[ViewAngleKey] = Json::Value(viewAngle);
    return value;
}

bool CameraState::FromJson(const Json::Value& value) {
    if (!value.isObject())
        return false;
    // On a const object a missing key yields a null value, which fails the tests below.
    const Json::Value& positionValue = value[PositionKey];
    const Json::Value& viewUpValue = value[ViewUpKey];
    const Json::Value& focalPointValue = value[FocalPointKey];
    const Json::Value& angleValue = value[ViewAngleKey];
    if (!IsTriple(positionValue) || !IsTriple(viewUpValue) || !IsTriple(focalPointValue) ||
        !IsNumber(angleValue))
        return false;
    // The first write comes after the last test, which keeps a refused value from leaving a
    // half-read state.
    ReadTriple(positionValue, position);
    ReadTriple(viewUpValue, viewUp);
    ReadTriple(focalPointValue, focalPoint);
    viewAngle = angleValue.asDouble();
    return true;
}

void ResetCameraToDefault(vtkRenderer* renderer) {
    if (!renderer)
        return;
    CameraState::Default().ApplyTo(renderer->GetActiveCamera());
    // ResetCamera keeps the direction of view and moves the camera until the visible props fit, so
    // the default position mainly sets that direction.
    renderer->ResetCamera();
}

ViewPreset::ViewPreset(unsigned view) {
    // The diagonal views start from "front", turn about the view up and lift
    // the camera by 30 degrees.
    constexpr double Front = -90.0;
    constexpr double Lift = 30.0;
    // Indexed by view - 5: view 7 turns by -135 degrees.
    const double diagonalTurn[] = {-45.0, 45.0, -135.0, 135.0};
    switch (view) {
    case 0:
        steps_ = {{0.0, 0.0, false}};
        break;
    case 1:
        steps_ = {{0.0, Front, false}};
        break;
    case 2:
        steps_ = {{-90.0, Front, false}};
        break;
    case 3:
        steps_ = {{90.0, Front, false}};
        break;
    case 4:
        steps_ = {{180.0, Front, false}};
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // The lift is a step of its own because Apply does a step's elevation before its azimuth;
        // joined to the turn, it would come first.
        steps_ = {{0.0, Front, false}, {diagonalTurn[view - 5], 0.0, true}, {0.0, Lift, true}};
        break;
    default:
        break;
    }
}

void ViewPreset::Apply(vtkRenderer* renderer) const {
    if (!renderer)
        return;
    vtkCamera* camera = renderer->GetActiveCamera();
    for (const Step& step : steps_) {
        if (!step.fromCurrent)
            ResetCameraToDefault(renderer);
        camera->Elevation(step.elevation);
        // Azimuth turns about the view up. After an elevation of -90 the old view up lies along
        // the line of sight, and turning about it would not move the camera.
        camera->OrthogonalizeViewUp();
        camera->Azimuth(step.azimuth);
        camera->OrthogonalizeViewUp();
    }
    renderer->ResetCameraClippingRange();
}

vtkCamera* CloneCamera(vtkCamera* source) {
    vtkCamera* camera = vtkCamera::New();
    camera->DeepCopy(source);
    CameraState state;
    state.ReadFrom(source);
    state.ApplyTo(camera);
    return camera;
}

double CentreShowing(double centre, double halfWidth, double cursor, double low, double high) {
    if (std::abs(cursor - centre) <= halfWidth)
        return centre;
    // Tested before the clamp, whose lower bound must not exceed its upper one. On a line from 0
    // to 10, a half width of 2 and a cursor at 9 give clamp(9, 2, 8) = 8, a view from 6 to 10.
    if (2.0 * halfWidth >= high - low)
        return 0.5 * (low + high);
    return std::clamp(cursor, low + halfWidth, high - halfWidth);
}

void Frame2DLayout(vtkRenderer* renderer, const double bounds[6], int width, int height, bool quickScan,
                   double cursor) {
    vtkCamera* camera = renderer->GetActiveCamera();
    // Read before ResetCamera moves the camera, so that ApplyTo at the end restores the x values,
    // view up and view angle.
    CameraState state;
    state.ReadFrom(camera);
    renderer->ResetCamera();
    const bool upright = !quickScan && width < height;
    camera->SetUseHorizontalViewAngle(upright ? 1 : 0);
    camera->SetParallelScale(upright ? 0.5 * std::abs(bounds[3] - bounds[2])
                                     : 0.5 * std::abs(bounds[5] - bounds[4]));
    renderer->ResetCameraClippingRange();
    // For a quick scan the half width is the parallel scale times the aspect: depth 4 in 800 x 400
    // pixels gives 2 * 800 / 400 = 4. At height 0 the division is skipped and y stays.
    const double centreY = 0.5 * (bounds[2] + bounds[3]);
    if (!quickScan)
        state.focalPoint[1] = state.position[1] = centreY;
    else if (height > 0)
        state.focalPoint[1] = state.position[1] = CentreShowing(
            state.focalPoint[1], camera->GetParallelScale() * width / height, cursor, bounds[2], bounds[3]);
    state.focalPoint[2] = state.position[2] = 0.5 * (bounds[4] + bounds[5]);
    state.ApplyTo(camera);
}
