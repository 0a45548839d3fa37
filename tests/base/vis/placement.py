"""Where a processed volume of kd-tool process shows a reflector, in mm of the
program's frame (X along the X sweeps, Y along the Y sweeps, depth from the
surface), read with VTK's own Python reader from the volume's origin and
spacing alone.

Both directions' outputs hold (depth, X, Y) from the fastest axis on. A
reflector's focus is where it comes shallowest across the tracks (each track
is migrated along its sweep only, so the neighbouring tracks see it deeper,
as the apex of a hyperbola across), and there its brightest voxel."""
import numpy as np
from vtkmodules.util.numpy_support import vtk_to_numpy
from vtkmodules.vtkIOXML import vtkXMLImageDataReader

ALONG_TOLERANCE = 3.0  # mm
DEPTH_TOLERANCE = 12.0  # mm
# Around the reflector, where its focus is looked for (mm).
ALONG_WINDOW, ACROSS_WINDOW, DEPTH_BELOW = 60.0, 150.0, 100.0


class Volume:
    def __init__(self, path):
        reader = vtkXMLImageDataReader()
        reader.SetFileName(path)
        reader.Update()
        self.image = reader.GetOutput()
        dims = self.image.GetDimensions()
        self.values = vtk_to_numpy(self.image.GetPointData().GetScalars()).reshape(dims[2], dims[1], dims[0])
        origin, spacing = self.image.GetOrigin(), self.image.GetSpacing()
        # Voxel centres in mm along (depth, X, Y).
        self.axes = [origin[n] + spacing[n] * np.arange(dims[n]) for n in range(3)]
        self.spacing = spacing


def extent(reflector, name):
    ends = [reflector.get("from", (reflector["x"], reflector["y"])), reflector.get("to", (reflector["x"], reflector["y"]))]
    index = 0 if name == "x" else 1
    return min(e[index] for e in ends), max(e[index] for e in ends)


def focus(volume, along_axis, reflector):
    """(along range, across positions of the shallowest tracks, depth) of the
    reflector's focus in a volume whose sweeps run along along_axis ("x" or
    "y"), or None when the window holds nothing."""
    across_axis = "y" if along_axis == "x" else "x"
    depth, xs, ys = volume.axes
    along_mm, across_mm = (xs, ys) if along_axis == "x" else (ys, xs)
    a_lo, a_hi = extent(reflector, along_axis)
    l_lo, l_hi = extent(reflector, across_axis)
    along = np.nonzero((along_mm >= a_lo - ALONG_WINDOW) & (along_mm <= a_hi + ALONG_WINDOW))[0]
    tracks = np.nonzero((across_mm >= l_lo - ACROSS_WINDOW) & (across_mm <= l_hi + ACROSS_WINDOW))[0]
    rows = np.nonzero((depth >= 0.0) & (depth <= reflector["depth"] + DEPTH_BELOW))[0]
    if not len(along) or not len(tracks) or not len(rows):
        return None
    best = []
    for track in tracks:
        # values[Y, X, depth]; part[along, depth]
        part = volume.values[track][along][:, rows] if along_axis == "x" else \
            volume.values[along, track][:, rows]
        a, d = np.unravel_index(np.argmax(part), part.shape)
        best.append((depth[rows[d]], -int(part[a, d]), across_mm[track], along_mm[along[a]]))
    shallowest = min(b[0] for b in best)
    apex = sorted(b for b in best if b[0] <= shallowest + 1.5 * volume.spacing[0])
    brightest = min(apex, key=lambda b: b[1])
    return brightest[3], [b[2] for b in apex], brightest[0]


def misplacement(volume, along_axis, reflector, pitch):
    """None when the focus lies where the reflector is, else what is wrong."""
    found = focus(volume, along_axis, reflector)
    if found is None:
        return "no focus in the window around %s" % reflector
    along, across, depth = found
    across_axis = "y" if along_axis == "x" else "x"
    a_lo, a_hi = extent(reflector, along_axis)
    l_lo, l_hi = extent(reflector, across_axis)
    wrong = []
    if not a_lo - ALONG_TOLERANCE <= along <= a_hi + ALONG_TOLERANCE:
        wrong.append("%s %.1f, expected %.1f to %.1f" % (along_axis.upper(), along, a_lo, a_hi))
    if not all(l_lo - pitch <= a <= l_hi + pitch for a in across):
        wrong.append("%s %s, expected %.1f to %.1f" % (across_axis.upper(), across, l_lo, l_hi))
    if abs(depth - reflector["depth"]) > DEPTH_TOLERANCE:
        wrong.append("depth %.1f, expected %.1f" % (depth, reflector["depth"]))
    return "; ".join(wrong) or None
