#pragma once

#include <vtkSmartPointer.h>

#include <array>

class vtkImageData;
class vtkIntArray;

namespace HDF {

class Scan;
class SweepList;

// Voxel spacing in mm: depth per sample, distance between A-scans, distance
// between tracks.
using VolumeSpacing = std::array<double, 3>;

// Copies the five track channels of every sweep into a 16-bit volume of
// (samples, A-scans, 5 x sweeps), and, when both arrays are given, the measured
// range of each z-slice into them (first valid A-scan, number of valid
// A-scans). A list without samples gives no image. Tracks shorter than the
// first sweep's TX1RX1 are zero-filled where they have no data.
vtkSmartPointer<vtkImageData> BuildVolume(const SweepList& sweeps, vtkIntArray* start, vtkIntArray* length,
                                          const VolumeSpacing& spacing, bool reverseSweeps, bool flipTracks,
                                          bool reverseAScans);

// The volume of one view direction, oriented by the scan kind and start point
// so that every scan shows up in the same frame.
vtkSmartPointer<vtkImageData> CreateVolumeX(const Scan& scan, vtkIntArray* start, vtkIntArray* length,
                                            const VolumeSpacing& spacing);
vtkSmartPointer<vtkImageData> CreateVolumeY(const Scan& scan, vtkIntArray* start, vtkIntArray* length,
                                            const VolumeSpacing& spacing);

} // namespace HDF
