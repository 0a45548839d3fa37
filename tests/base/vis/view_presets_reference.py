"""Applies the steps of a view preset to the camera of a renderer showing the
box given, with VTK's own camera, and prints the position and view up.

Arguments: x0 x1 y0 y1 z0 z1, then steps as azimuth,elevation,fromCurrent."""
import sys

from vtkmodules.vtkFiltersSources import vtkCubeSource
from vtkmodules.vtkRenderingCore import vtkActor, vtkPolyDataMapper, vtkRenderer
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401  (the mapper's back end)

bounds = [float(v) for v in sys.argv[1:7]]
cube = vtkCubeSource()
cube.SetBounds(bounds)
mapper = vtkPolyDataMapper()
mapper.SetInputConnection(cube.GetOutputPort())
actor = vtkActor()
actor.SetMapper(mapper)
renderer = vtkRenderer()
renderer.AddActor(actor)
camera = renderer.GetActiveCamera()
for step in sys.argv[7:]:
    azimuth, elevation, from_current = step.split(",")
    if from_current == "0":
        camera.SetViewUp(0, 0, -1)
        camera.SetFocalPoint(0, 0, 0)
        camera.SetPosition(-1, 0, 0)
        camera.SetViewAngle(30)
        renderer.ResetCamera()
    camera.Elevation(float(elevation))
    camera.OrthogonalizeViewUp()
    camera.Azimuth(float(azimuth))
    camera.OrthogonalizeViewUp()
renderer.ResetCameraClippingRange()
print(*camera.GetPosition(), *camera.GetViewUp())
