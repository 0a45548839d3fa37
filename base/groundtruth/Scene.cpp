/*
 * Turns bars and their tolerance boxes into VTK polydata. Each object runs its own small pipeline
 * when asked for geometry; a group asks once, on adding, and merges the results into one lasting
 * polydata. The scene adds a bar to one group and, where the current tolerances are positive, its
 * two boxes to two others. Points come as x, y, z but go to VTK as z, x, y.
 */
#include "base/groundtruth/Scene.h"

#include "base/groundtruth/Tolerances.h"

#include <vtkAppendPolyData.h>
#include <vtkCubeSource.h>
#include <vtkLineSource.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTubeFilter.h>

#include <cmath>

namespace GroundTruth {
namespace {

constexpr int kTubeSides = 50;
// The angle arithmetic is single precision throughout, as the boxes have
// always been laid.
constexpr float kHalfPi = 1.5707964F;
constexpr float kPi = 3.1415927F;

} // namespace

Object::Object(const Point& p1, const Point& p2, float diameter) : points_{p1, p2}, diameter_(diameter) {}

BarObject::BarObject(const Point& p1, const Point& p2, float diameter) : Object(p1, p2, diameter) {}
BarObject::~BarObject() = default;

vtkPolyData* BarObject::GetPolyData() {
    if (points_.size() < 2)
        return nullptr;
    const Point& p = points_[0];
    const Point& q = points_[1];
    line_->SetPoint1(p.z, p.x, p.y);
    line_->SetPoint2(q.z, q.x, q.y);
    tube_->SetInputConnection(line_->GetOutputPort());
    tube_->SetRadius(diameter_ * 0.5);
    tube_->SetNumberOfSides(kTubeSides);
    tube_->CappingOn();
    tube_->Update();
    return tube_->GetOutput();
}

ToleranceObject::ToleranceObject(const Point& p1, const Point& p2, float width, float height)
    : Object(p1, p2, 0.0F), width_(width), height_(height) {}
ToleranceObject::~ToleranceObject() = default;

vtkPolyData* ToleranceObject::GetPolyData() {
    const Point& p = points_[0];
    const Point& q = points_[1];
    // Compared exactly, so any slope in depth leaves the box without geometry, and
    // ObjectGroup::Add then merges nothing for it.
    if (p.z != q.z)
        return nullptr;
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float angle = dx != 0.0F ? std::atan(dy / dx) : kHalfPi;
    const float degrees = angle * 180.0F / kPi;
    const float across = width_ * std::sin(angle);
    // A bar along y reaches no further than its ends.
    const float beyond = degrees == 90.0F ? 0.0F : width_ * std::cos(angle);
    const float length = std::sqrt(dx * dx + dy * dy);

    // A falling bar has a negative angle and so a negative across; the cube source takes no
    // negative lengths, hence fabs.
    cube_->SetXLength(std::fabs(2.0F * height_));
    cube_->SetYLength(std::fabs(2.0F * across));
    cube_->SetZLength(std::fabs(length + 2.0F * beyond));
    cube_->SetCenter(p.z, p.x, p.y + (length + 2.0F * beyond) / 2.0F);

    transform_->Identity();
    // PostMultiply applies the steps in the order written: the box, built along y from p, is moved
    // to the origin, turned about the depth axis and moved back, less beyond along the bar so that
    // both ends share the extra length. For a bar from (0, 0) to (100, 100) the turn is 45 - 90 =
    // -45 degrees.
    transform_->PostMultiply();
    transform_->Translate(0.0, -p.x, -p.y);
    transform_->RotateWXYZ(degrees - 90.0F, 1.0, 0.0, 0.0);
    transform_->Translate(0.0, p.x - beyond * std::cos(angle), p.y - beyond * std::sin(angle));

    filter_->SetInputConnection(cube_->GetOutputPort());
    filter_->SetTransform(transform_);
    filter_->Update();
    return filter_->GetOutput();
}

ObjectGroup::ObjectGroup() = default;
ObjectGroup::~ObjectGroup() = default;

void ObjectGroup::Add(std::unique_ptr<Object> object) {
    // The polydata goes in directly, without a pipeline connection, so the geometry is fixed at
    // this call.
    if (vtkPolyData* data = object->GetPolyData())
        append_->AddInputData(data);
    objects_.push_back(std::move(object));
}

void ObjectGroup::Clear() {
    append_->RemoveAllInputs();
    objects_.clear();
}

vtkPolyData* ObjectGroup::GetPolyData() {
    // After Clear the output would still hold the last merge, so it is emptied by hand here.
    if (append_->GetNumberOfInputConnections(0) == 0) {
        output_->Initialize();
        return output_;
    }
    append_->Update();
    output_->ShallowCopy(append_->GetOutput());
    return output_;
}

void Scene::AddRebar(const Point& p1, const Point& p2, float diameter, bool withTolerance) {
    rebars_.Add(std::make_unique<BarObject>(p1, p2, diameter));
    if (!withTolerance)
        return;
    const Tolerances& tolerances = GetTolerances();
    const auto valueAt = [&p1](const std::unique_ptr<Tolerance::Function>& function) {
        return function ? function->Evaluate(std::fabs(p1.x), p1.z) : 0.0;
    };
    const auto wx = static_cast<float>(valueAt(tolerances.QuickScan.X));
    const auto wz = static_cast<float>(valueAt(tolerances.QuickScan.Z));
    // A missing function gives 0, and then neither box is made. Tolerances of 10 and 5 with a
    // diameter of 12 give the plain box 20 and 10, the outer one 32 and 22.
    if (wx <= 0.0F || wz <= 0.0F)
        return;
    tolerance_.Add(std::make_unique<ToleranceObject>(p1, p2, 2.0F * wx, 2.0F * wz));
    outerTolerance_.Add(
        std::make_unique<ToleranceObject>(p1, p2, 2.0F * wx + diameter, 2.0F * wz + diameter));
}

void Scene::Clear() {
    rebars_.Clear();
    plates_.Clear();
    tolerance_.Clear();
    outerTolerance_.Clear();
}

} // namespace GroundTruth
