#pragma once

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <deque>
#include <memory>

class vtkAppendPolyData;
class vtkCubeSource;
class vtkLineSource;
class vtkPolyData;
class vtkTransform;
class vtkTransformPolyDataFilter;
class vtkTubeFilter;

// The reference geometry that scripts place into the 3D view: the true
// positions of rebars and the tolerance around them. Lengths are millimetres;
// z is depth. The 3D scene orders its axes (depth, x, y).
namespace GroundTruth {

struct Point {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
};

// One object between two end points.
class Object {
public:
    Object(const Point& p1, const Point& p2, float diameter);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // The object's geometry in scene order, or null when it has none.
    virtual vtkPolyData* GetPolyData() { return nullptr; }

protected:
    std::deque<Point> points_;
    float diameter_;
};

// A rebar: a capped tube of the bar's diameter between the end points.
class BarObject : public Object {
public:
    BarObject(const Point& p1, const Point& p2, float diameter);
    ~BarObject() override;
    vtkPolyData* GetPolyData() override;

private:
    vtkNew<vtkLineSource> line_;
    vtkNew<vtkTubeFilter> tube_;
};

// The box within which a detection of a bar counts as found: width w across
// the bar, height h in depth, reaching past both ends. Only bars at one depth
// have one.
class ToleranceObject : public Object {
public:
    ToleranceObject(const Point& p1, const Point& p2, float width, float height);
    ~ToleranceObject() override;
    vtkPolyData* GetPolyData() override;

private:
    vtkNew<vtkCubeSource> cube_;
    vtkNew<vtkTransform> transform_;
    vtkNew<vtkTransformPolyDataFilter> filter_;
    float width_;
    float height_;
};

// Objects whose geometry is merged into one polydata.
class ObjectGroup {
public:
    ObjectGroup();
    ~ObjectGroup();
    ObjectGroup(const ObjectGroup&) = delete;
    ObjectGroup& operator=(const ObjectGroup&) = delete;

    void Add(std::unique_ptr<Object> object);
    void Clear();
    // The merged geometry of the objects now in the group; the same object on
    // every call, so that an actor showing it sees the next merge.
    vtkPolyData* GetPolyData();

private:
    std::deque<std::unique_ptr<Object>> objects_;
    vtkNew<vtkAppendPolyData> append_;
    vtkNew<vtkPolyData> output_;
};

// The ground truth of the open scan's model. The model shows the rebars, the
// plates and the tolerance widened by the bar diameter; what is added shows
// from the model's next scene setup.
class Scene {
public:
    // The bar, and with withTolerance its two tolerance boxes by the
    // process-wide quick-scan tolerances at the first end point.
    void AddRebar(const Point& p1, const Point& p2, float diameter, bool withTolerance);
    void Clear();

    vtkPolyData* GetRebarPolyData() { return rebars_.GetPolyData(); }
    vtkPolyData* GetPlatePolyData() { return plates_.GetPolyData(); }
    // The plain tolerance, which the model does not show.
    vtkPolyData* GetTolerancePolyData() { return tolerance_.GetPolyData(); }
    vtkPolyData* GetOuterTolerancePolyData() { return outerTolerance_.GetPolyData(); }

private:
    ObjectGroup rebars_;
    ObjectGroup plates_;
    ObjectGroup tolerance_;
    ObjectGroup outerTolerance_;
};

} // namespace GroundTruth
