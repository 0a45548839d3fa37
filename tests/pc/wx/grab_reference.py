"""Renders the grab test's scene with VTK's own Python module, off screen and
without multisampling, and writes it as PNG: the picture the render host's
grab must match. Usage: grab_reference.py WIDTH HEIGHT OUT.png"""
import sys

import vtk


def actor(source, colour):
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(source.GetOutputPort())
    result = vtk.vtkActor()
    result.SetMapper(mapper)
    result.GetProperty().SetColor(*colour)
    return result


def main():
    width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    sphere = vtk.vtkSphereSource()
    sphere.SetThetaResolution(32)
    sphere.SetPhiResolution(32)
    cube = vtk.vtkCubeSource()
    cube.SetCenter(1.5, 0.0, 0.0)
    renderer = vtk.vtkRenderer()
    renderer.SetBackground(1.0, 1.0, 1.0)
    renderer.AddActor(actor(sphere, (0.2, 0.6, 1.0)))
    renderer.AddActor(actor(cube, (1.0, 0.3, 0.1)))
    camera = renderer.GetActiveCamera()
    camera.SetPosition(0.0, 2.0, 6.0)
    camera.SetFocalPoint(0.5, 0.0, 0.0)
    camera.SetViewUp(0.0, 1.0, 0.0)
    camera.SetViewAngle(30.0)
    renderer.ResetCameraClippingRange()

    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetMultiSamples(0)
    window.SetSize(width, height)
    window.AddRenderer(renderer)
    window.Render()
    grab = vtk.vtkWindowToImageFilter()
    grab.SetInput(window)
    grab.SetInputBufferTypeToRGB()
    grab.ReadFrontBufferOff()
    grab.Update()
    writer = vtk.vtkPNGWriter()
    writer.SetFileName(out)
    writer.SetInputConnection(grab.GetOutputPort())
    writer.Write()


if __name__ == "__main__":
    main()
