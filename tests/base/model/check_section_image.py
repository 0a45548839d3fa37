"""Recomputes a section image from its source volume with NumPy.

Arguments: SOURCE.vti SECTION.vti DIRECTION (y or z) INDEX. The section must
be the source with its axes permuted (output axis i takes input axis k of
(2, 0, 1) for y, (1, 2, 0) for z), flipped (axes 0 and 1 for y, axis 1 for
z) and, for y, cut to the slice INDEX of its third axis."""
import sys

import numpy
from vtkmodules.util.numpy_support import vtk_to_numpy
from vtkmodules.vtkIOXML import vtkXMLImageDataReader


def read(path):
    reader = vtkXMLImageDataReader()
    reader.SetFileName(path)
    reader.Update()
    image = reader.GetOutput()
    nx, ny, nz = image.GetDimensions()
    values = vtk_to_numpy(image.GetPointData().GetScalars())
    components = image.GetNumberOfScalarComponents()
    # VTK runs x fastest; index as [x, y, z, component].
    return values.reshape(nz, ny, nx, components).transpose(2, 1, 0, 3)


source, section, direction, index = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
volume = read(source)
got = read(section)
if direction == "y":
    expected = volume.transpose(2, 0, 1, 3)[::-1, ::-1, :, :]
    index = min(max(index, 0), expected.shape[2] - 1)
    expected = expected[:, :, index:index + 1, :]
else:
    expected = volume.transpose(1, 2, 0, 3)[:, ::-1, :, :]
if expected.shape != got.shape:
    sys.exit(f"shape {got.shape} instead of {expected.shape}")
if not numpy.array_equal(expected, got):
    sys.exit(f"{int((expected != got).sum())} values differ")
print("ok")
