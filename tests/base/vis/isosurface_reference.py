"""Prints the point and triangle counts of the iso-surface of the .vti volume
given, made by VTK's own filters: contour at 55 % of 65535, normals with a
feature angle of 60 degrees, triangles."""
import sys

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
print(surface.GetNumberOfPoints(), surface.GetNumberOfPolys())
