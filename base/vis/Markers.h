#pragma once

#include "base/vis/Actor.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkGlyph3D.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

#include <cstdint>

class vtkPoints;
class vtkPolyData;

// The marks the user puts on a scan. Every mark lies in a plane of constant
// depth (x) and extends along y and z.

// The depth-calibration point: a cross, a diamond and a circle in red.
class CalibrationMarker : public Actor<vtkActor> {
public:
    CalibrationMarker();
    void SetPosition(double y, double z);

private:
    vtkSmartPointer<vtkPoints> points_;
};

// One glyph at each of the model's positions; the model keeps filling the
// points and marks them modified.
class GlyphMarkers : public Actor<vtkActor> {
public:
    // Each glyph drawn that many times its own size.
    void SetSize(double factor);

protected:
    GlyphMarkers(vtkPoints* positions, vtkSmartPointer<vtkPolyData> glyph);

private:
    vtkSmartPointer<vtkGlyph3D> glyphs_;
};

// A cross in a circle, in yellow.
class DrillholeMarkers : public GlyphMarkers {
public:
    explicit DrillholeMarkers(vtkPoints* positions);
    // The shape drawn at each position, in the plane x = 0.
    static vtkSmartPointer<vtkPolyData> Glyph();
};

// Four ticks pointing into a circle, in magenta.
class AnnotationMarkers : public GlyphMarkers {
public:
    explicit AnnotationMarkers(vtkPoints* positions);
    static vtkSmartPointer<vtkPolyData> Glyph();
};

// Measured distances: points 2k and 2k + 1 of the model's set are the ends of
// one distance, drawn as a line of alternating marker-coloured and black
// dashes with an arrowhead at each end.
class DistanceMarkers {
public:
    // Dashes and gaps are this long (mm), a few pixels in the 2D view at its
    // default zoom.
    static constexpr double Dash = 4.0;

    explicit DistanceMarkers(vtkPoints* points);
    DistanceMarkers(const DistanceMarkers&) = delete;
    DistanceMarkers& operator=(const DistanceMarkers&) = delete;

    vtkAssembly* GetAssembly() const { return assembly_; }
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void GetColor(double rgb[3]) const;
    // Rebuilds the geometry from the points, keeping visibility and colour.
    // An unpaired last point gets its arrowhead and no line.
    void Update();

private:
    // An actor of the assembly, kept for the markers' life: only its
    // geometry follows the points.
    struct Part {
        vtkNew<vtkPolyDataMapper> mapper;
        vtkNew<vtkActor> actor;
    };

    vtkSmartPointer<vtkAssembly> assembly_;
    vtkPoints* points_;
    // The dashes and arrowheads in the marker's colour, the assembly's first
    // part; the black dashes between them, its second.
    Part coloured_;
    Part black_;
};
