#pragma once

#include "base/vis/Actor.h"

#include <vtkSmartPointer.h>

#include <cstdint>

class LookupTable;
class vtkImageClip;
class vtkImageMapToColors;
class vtkPoints;
class vtkPolyDataAlgorithm;

// The iso-surface of the processed volume at a percentage of the display
// scale, smoothed and stripped for drawing.
class IsoSurface : public Actor<vtkActor> {
public:
    IsoSurface();
    // Contours at percent / 100 of 65535.
    void SetThreshold(std::int8_t percent);
    std::int8_t GetThreshold() const { return threshold_; }
    // The surface before the mapper; null when that stage makes no poly data.
    vtkPolyData* GetPolyOutput() override;
    // Brings the volume the surface is made of up to date, on this thread.
    void UpdateInput();
    // Whether the surface is older than what it is made of.
    bool IsStale();
    // Makes the surface but not its drawing. The stages are this object's
    // own: two surfaces of two volumes can be made on two threads at once,
    // once their volumes are up to date.
    void Build();

private:
    vtkPolyDataAlgorithm* Surface() const;

    std::int8_t threshold_ = 0;
};

// One coloured slice of a direction's volume in the 3D view: across the
// B-scans for the X direction, across the traces for the Y direction.
class CutPlane : public Actor<vtkImageActor> {
public:
    CutPlane(bool yDirection, const LookupTable* table);
    void SetLookupTable(const LookupTable& table);
    // Clamped into the volume's extent.
    void SetSliceIndex(int index);

private:
    vtkImageClip* slice_;
    vtkImageMapToColors* colours_;
    bool yDirection_;
};

// One slice in the 2D view: the volume's axes are permuted so that the sliced
// axis comes first ('x' cuts across B-scans, 'y' across traces, 'z' at a
// depth).
class CutPlane2D : public Actor<vtkImageActor> {
public:
    explicit CutPlane2D(char axis);
    // Clamped into the input's extent; does nothing without an input image.
    void SetSliceIndex(int index);

private:
    char axis_;
};

// The bounding box of its input, in black.
class Outline : public Actor<vtkActor> {
public:
    Outline();
};

class Cone : public Actor<vtkActor> {
public:
    Cone(const double& radius, const double& height);
};

// Draws poly data that the caller builds.
class GenericPolyData : public Actor<vtkActor> {
public:
    GenericPolyData();
};

// A straight line between two points, in magenta.
class Line3D : public Actor<vtkActor> {
public:
    Line3D();
    void SetPoint1(double x, double y, double z);
    void SetPoint2(double x, double y, double z);
    // Move both end points.
    void SetY(double y);
    void SetZ(double z);
    double GetLength() const;
    // End point 0 or 1 as set, whether the line draws solid or dashed.
    void GetPoint(int index, double point[3]) const;
    // Draws the line as pieces `dash` long with `gap` between them (mm), or
    // solid again for a dash of 0; the pieces follow the end points.
    void SetDashes(double dash, double gap);

private:
    void SetCoordinate(int axis, double value);
    void Rebuild();

    vtkSmartPointer<vtkPoints> points_;
    vtkSmartPointer<vtkPolyData> polyData_;
    double dash_ = 0.0;
    double gap_ = 0.0;
};
