"""Prints the iso-surface of the .vti volume given, made by VTK's own filters
with their defaults but for the contour value (55 % of 65535) and the feature
angle (60 degrees): its point and triangle counts, then the sums of its
points' coordinates and of its normals' components, x, y and z."""
import sys

from vtkmodules.util.numpy_support import vtk_to_numpy
from vtkmodules.vtkFiltersCore import vtkContourFilter, vtkPolyDataNormals, vtkTriangleFilter
from vtkmodules.vtkIOXML import vtkXMLImageDataReader

reader = vtkXMLImageDataReader()
reader.SetFileName(sys.argv[1])
contour = vtkContourFilter()
contour.SetInputConnection(reader.GetOutputPort())
contour.SetValue(0, 0.55 * 65535)
normals = vtkPolyDataNormals()
normals.SetInputConnection(contour.GetOutputPort())
normals.SetFeatureAngle(60)
triangles = vtkTriangleFilter()
triangles.SetInputConnection(normals.GetOutputPort())
triangles.Update()
surface = triangles.GetOutput()
points = vtk_to_numpy(surface.GetPoints().GetData()).astype("float64")
directions = vtk_to_numpy(surface.GetPointData().GetNormals()).astype("float64")
print(surface.GetNumberOfPoints(), surface.GetNumberOfPolys())
print(" ".join(repr(v) for v in list(points.sum(axis=0)) + list(directions.sum(axis=0))))
