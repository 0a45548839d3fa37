#pragma once

class vtkImageData;

// What the processing chain needs of a scan before its first stage runs. The
// numbers come from the scan file, which may be damaged: a sample time of
// 1e-30 ps or a volume of one sample per A-scan would otherwise reach the
// stages' integer arithmetic and VTK filters that do not survive an empty
// extent.
namespace ChainInput {

// The scan's physical quantities in the program's units.
struct Quantities {
    float sampleTimePs;
    float sampleDistanceMm;
    float trackDistanceMm;
    float permittivity;
};

// The permittivities the chains work with. The model keeps what it is given
// and what it reads from a file within them, so that whatever it stores opens
// again; the script classes' narrower range lies inside.
constexpr float MinPermittivity = 0.5f;
constexpr float MaxPermittivity = 100.0f;

// Throws Exception naming the first quantity that is not a finite number
// within what a radar scan of concrete can have.
void CheckQuantities(const Quantities& quantities);

// Throws Exception when the volume (samples x A-scans x tracks) is smaller
// than the stages work on.
void CheckVolume(vtkImageData& volume);

} // namespace ChainInput
