"""Checks the EM channel against NumPy and ImageMagick.

    check_em.py EM_DUMP KD_TOOL TOOLS_DIR WORK_DIR

1. The processor's smoothing kernel equals scipy.signal.savgol_coeffs for a
   quadratic (and cubic) over 19 points.
2. Scans with generated EM records (rebars, a metal sheet, a sweep without EM
   data, weak outer tracks) are written with make_zscan.py; the processor's
   output for each (em_dump) equals a NumPy re-computation from the records.
3. `kd-tool overlay` renders each scan; ImageMagick's identify reports the
   expected size as RGBA, and every pixel equals the NumPy colouring of the
   processor's grid: border, turn or mirror, gradient and warning tint.

The sensitivity table and the normalisation of step 2 are the processor's
own, copied, so that step pins today's numbers rather than proves them. The
checks that do not rest on the code are step 1 (SciPy's Savitzky-Golay
coefficients) and EMProcessorTest's invariants: a flat grid is only
multiplied and shifted, a pass of at most 34 records gives no positions.
"""
import json
import subprocess
import sys
from pathlib import Path

import numpy as np
from scipy.signal import savgol_coeffs

EM_DUMP, KD_TOOL, TOOLS, WORK = sys.argv[1], sys.argv[2], Path(sys.argv[3]), Path(sys.argv[4])
sys.path.insert(0, str(TOOLS))
import make_zscan  # noqa: E402

f32 = np.float32
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


# --- the processor, re-computed --------------------------------------------

KERNEL = np.array([3 * (269 - 5 * i * i) / 6783 for i in range(-9, 10)]).astype(f32)
# channel offset, floor divisor, threshold factor, subtracted value, multiplier
SENSITIVITY = np.array([
    (0.5, 10, 0.1, 0, 15000), (0.6, 9, 0.2, 0, 18000), (0.7, 8, 0.3, 1000, 25000),
    (0.8, 7, 0.4, 1500, 30000), (0.9, 6, 0.5, 2500, 40000), (1.0, 5, 0.6, 3500, 50000),
    (1.0, 4, 0.7, 5000, 60000), (1.0, 3, 0.8, 7000, 70000), (1.0, 2, 0.9, 8000, 80000),
    (1.0, 1, 1.0, 8000, 90000)], dtype=f32)


def level(sensitivity):
    return SENSITIVITY[(10 if sensitivity < 0 else min(max(sensitivity, 1), 10)) - 1]


def channels(values):
    """The six channels of (N, 14) float32 track values, (6, N)."""
    v = values.astype(np.longdouble)
    mag = v[:, 0::2] ** 2 + v[:, 1::2] ** 2  # X1 Z1 X2 Z2 X3 Z3 X4
    out = []
    for k in range(6):
        x, z = 2 * ((k + 1) // 2), 2 * (k // 2) + 1
        out.append((mag[:, x] + 2 * mag[:, z]).astype(f32))
    return np.array(out, dtype=f32).reshape(6, -1)


def smooth(row):
    n = len(row)
    s = np.convolve(row.astype(np.float64), KERNEL.astype(np.float64)).astype(f32)[9:n + 9]
    return s, s.max(), s.min(), f32(s.astype(np.float64).sum() / n)


def normalise(norm, sens):
    norm = norm - sens[0]
    norm[norm < 0] = 0
    m2 = norm.max()
    divisor = sens[1] if sens[1] > m2 else m2
    return norm / (f32(1) if divisor == 0 else divisor)


def process_pass(samples, reversed_, orientation, d, params):
    start = 4 if reversed_ else 34
    flip = (orientation == 1 and reversed_) or (orientation == 2 and not reversed_)
    x = np.zeros((6, d), f32)
    n = max(0, min(d, len(samples) - start))
    if n:
        x[:, :n] = channels(samples[start:start + n])
    even, accepted, y = 0, set(), np.zeros((6, d), f32)
    for k in range(6):
        s, mx, mn, mean = smooth(x[k])
        if mean > 100000 and (mx - mn) / mean < f32(1.5):
            even += 1
        y[k] = normalise(s / f32(mean + f32(5000)), level(params["sensitivity"]))
        if not (params["filtered"] == 1 and k >= 2 and mx <= 300000):
            accepted.add(5 - k if flip else k)
    result = np.zeros((6, d), f32)
    for r in accepted:
        result[r] = y[5 - r if flip else r]
    return n, result, even, accepted


def linear_fill(v, a, b, va, vb):
    m = b - a + 1
    if m == 1:
        v[a] = va
    elif m == 2:
        v[a], v[b] = va, vb
    elif m >= 3:
        step = f32(vb - va) / f32(m - 1)
        for k in range(m):
            v[a + k] = va + f32(k) * step


def interpolate_gaps(v, valid):
    first, dropout, a, p = True, False, 0, f32(0)
    count = len(v)
    for i in range(count):
        if valid[i]:
            if first:
                v[max(i - 20, 0):i] = v[i]
                first = False
            elif dropout:
                linear_fill(v, i - 5, i, f32(0), v[i])
                dropout = False
            else:
                linear_fill(v, a, i, p, v[i])
            p, a = v[i], i
        elif not first and i - a > 25:
            e = min(a + 10, count - 1)
            linear_fill(v, a, e, p, f32(0))
            v[e] = 0
            a, p, dropout = e, f32(0), True
    if count - a < 21:
        v[a:] = p
    else:
        linear_fill(v, a, a + 20, p, f32(0))
        v[a + 20] = 0


def fill_gaps(grid, mask, rows, keep_transposed):
    """grid[y, x]: rows across the sweeps, columns along them."""
    filled = np.zeros_like(grid)
    valid = [y in rows for y in range(grid.shape[0])]
    for x in range(grid.shape[1]):
        column = grid[:, x].copy()
        interpolate_gaps(column, valid)
        filled[:, x] = column * mask[:, x]
    return filled.T.copy() if keep_transposed else filled


def scale_output(values, params):
    sens = level(params["sensitivity"])
    both = params["useX"] and params["useY"]
    k1, k2, k3 = (f32(1.0), f32(1.0), f32(1.5)) if both else (f32(0.9), f32(1.2), f32(1.8))
    sub, mul = sens[3] * k1, sens[4] * k2
    mean = f32(values.astype(np.float64).sum() / values.size)
    mx, mn = values.max(), values.min()
    rel = (mean - mn) / (mx - mn + f32(1.1920928955078125e-7))
    thr = min(rel * sens[2], f32(1.0))
    x = values - thr
    x[x < 0] = 0
    x = x * (f32(1) + thr * k3)
    x = x * mul
    x = x - sub
    x[x < 0] = 0
    x[x > 65535] = 65535
    return np.floor(x)


def process(kind, start_position, passes, params):
    """passes: {(orientation, index): (reversed, samples (N, 14) float32)}; (grid[y, x], origin, warning)."""
    if kind == 3:
        reversed_, samples, offset = passes[min(passes)]
        ch = channels(samples)
        s, mx, mn, mean = smooth(ch[0] + ch[1])
        warning = bool(mean > 1000000 or (mean > 100000 and mx / mean < f32(2.0)))
        norm = normalise(s / f32(mean + f32(5000)), level(params["sensitivity"]))
        return np.tile(norm, (30, 1)), (offset, 0), warning
    d = 240 if kind == 2 else 120
    horizontal = 2 if start_position in (1, 3) else 1
    sides = {o: {"data": np.zeros((d, d), f32), "mask": np.zeros((d, d), f32), "rows": set(), "even": 0}
             for o in ("h", "v")}
    for (orientation, index), (reversed_, samples, _) in sorted(passes.items()):
        if len(samples) <= (2 if reversed_ else 32):
            continue
        side = sides["h" if orientation == horizontal else "v"]
        n, result, even, accepted = process_pass(samples, reversed_, orientation, d, params)
        side["even"] += even
        for r in range(6):
            y = 30 * index + 5 * r + 2
            side["data"][y] = result[r]
            if r in accepted:
                side["rows"].add(y)
        side["mask"][30 * index:30 * index + 30, :n] = 1
        side["mask"][30 * index:30 * index + 30, n:] = 0
    h = fill_gaps(sides["h"]["data"], sides["h"]["mask"], sides["h"]["rows"], horizontal == 2)
    v = fill_gaps(sides["v"]["data"], sides["v"]["mask"], sides["v"]["rows"], horizontal == 1)
    if params["useX"] and params["useY"]:
        grid = np.sqrt(np.abs(h + v))
    elif params["useX"]:
        grid = np.sqrt(np.abs(h))
    elif params["useY"]:
        grid = np.sqrt(np.abs(v))
    else:
        grid = np.zeros((d, d), f32)
    grid = scale_output(grid.astype(f32), params)
    limit = 26 if kind == 2 else 14
    warning = (params["useX"] and sides["h"]["even"] > limit) or (params["useY"] and sides["v"]["even"] > limit)
    return grid, (0, 0), bool(warning)


# --- the overlay, re-computed ----------------------------------------------

def gradient(remove_background):
    stops = [((0, 0, 0, 0), (0.7, 0.7, 0.8, 0.0) if remove_background else (0.2, 0.2, 0.2, 1.0)),
             ((24, 19, 19, 19), (0.7, 0.7, 0.8, 1.0)),
             ((44, 44, 44, 44), (1.0, 0.91, 0.12, 1.0)),
             ((63, 63, 63, 63), (0.85, 0.0, 0.0, 1.0))]
    table = np.zeros((64, 4), f32)
    for c in range(4):
        p, v = 0, f32(0)
        for positions, values in stops:
            q, w = positions[c], f32(values[c])
            for j in range(q - p):
                share = np.longdouble(j) / np.longdouble(q - p)
                table[p + j, c] = v + f32(np.longdouble(w - v) * share)
            p, v = q, w
        table[p, c] = v
    return table


def colours(table, warning):
    c = table
    if warning:
        c = c * f32(0.5) + np.array([1, 0, 0, 1], f32) * f32(0.5)
    return np.trunc(np.clip(c * f32(255), 0, 255)).astype(np.uint8)


def expected_image(grid, kind, start_position, remove_background, warning):
    turns = {1: 3, 2: 2, 3: 1}.get(start_position, 0)
    if kind == 3:
        view = grid[:, ::-1] if turns in (2, 3) else grid
        scale = f32(1.0)
    else:
        turned = {0: grid, 1: grid[::-1, :].T, 2: grid[::-1, ::-1], 3: grid[:, ::-1].T}[turns]
        view = np.zeros((turned.shape[0] + 48, turned.shape[1] + 48), f32)
        view[24:-24, 24:-24] = turned
        scale = f32(2.0 / 65535.0)
    t = (view.astype(f32) * scale).astype(f32)
    index = np.minimum(np.trunc(f32(63) * t), 63).astype(int)
    return colours(gradient(remove_background), warning)[index]


# --- generated scans --------------------------------------------------------

def em_values(rng, n, weak_tracks=(), sheet=False, gain=1.0):
    """Seven tracks over n records: bars crossing every 28 to 34 records, or a
    metal sheet (a strong, even response with faint bars)."""
    a = np.arange(n)
    values = np.zeros((n, 20), np.int64)
    for t in range(7):
        if t in weak_tracks:
            amp = 80 + 10 * rng.standard_normal(n)
        else:
            amp = (4000 if sheet else 300) + 40 * rng.standard_normal(n)
            for centre in range(int(rng.integers(5, 20)), n, 28 + t):
                amp += (1500 if sheet else 2500) * np.exp(-0.5 * ((a - centre) / 3.0) ** 2)
        amp *= gain
        phase = 0.3 * t + 0.01 * a
        values[:, 2 * t] = np.round(amp * np.cos(phase))
        values[:, 2 * t + 1] = np.round(amp * np.sin(phase))
    values[:, 14:] = rng.integers(-100, 100, (n, 6))
    return values.astype(np.int32)


START_POSITIONS = {"TopLeft": 0, "BottomLeft": 1, "BottomRight": 2, "TopRight": 3,
                   "Left-Right": 0, "Bottom-Up": 1, "Right-Left": 2, "Top-Down": 3}
EM_KINDS = {"4x4": 1, "8x8": 2, "quick": 3}
DESIGNED_BORDER = {(False, False): (51, 51, 51, 255), (True, False): (178, 178, 204, 0),
                   (False, True): (153, 25, 25, 255), (True, True): (216, 89, 102, 127)}


class Case:
    def __init__(self, name, kind, start, data, mode, contrast, remove_background, ascans, growth=0,
                 size=None, warning=False):
        self.name, self.kind, self.start = name, kind, start
        self.settings = (data, mode, contrast, remove_background)
        self.size, self.warning = size, warning
        self.fixture = make_zscan.Fixture(name, kind=kind, samples=4, ascans=ascans, growth=growth)
        if kind == "quick":
            self.fixture.scan_direction_text = start
        else:
            self.fixture.start_point_text = start
        self.fixture.modules = {"visu": {"viewMode": "2D"},
                                "em": {"proc": {"data": data, "mode": mode, "contrast": contrast},
                                       "visu": {"visible": True, "opacity": 1.0,
                                                "removeBackground": remove_background}}}

    def params(self):
        data, mode, contrast, _ = self.settings
        t = int(np.float64(f32(contrast)) * 9.0 + 1.0)
        return {"sensitivity": min(max(t, 1), 10), "filtered": int(mode == "filtered"),
                "useX": data != "y", "useY": data != "x"}

    def passes(self):
        start_position = START_POSITIONS[self.start]
        passes = {}
        for orientation, sweeps in ((1, self.fixture.x), (2, self.fixture.y)):
            for index, sweep in enumerate(sweeps):
                if not sweep.em:
                    continue
                if self.kind == "quick":
                    against = start_position in (1, 2)
                    offset = -15 if sweep.reversed != against else 15
                else:
                    offset = 2 if sweep.reversed else 32
                samples = sweep.em_values[:, :14].astype(f32)
                passes[(orientation, index)] = (sweep.reversed, samples, offset)
        return passes


def make_cases():
    rng = np.random.default_rng(9)
    cases = []

    rebars = Case("rebars_4x4", "4x4", "TopRight", "standard", "standard", 0.6, False, 170, size=168)
    cases.append(rebars)

    gap = Case("gap_8x8_filtered", "8x8", "BottomLeft", "y", "filtered", 0.3, True, 200, growth=3, size=288)
    gap.fixture.x[3].em = False
    for sweep in gap.fixture.y[::2]:
        sweep.weak = (4, 5, 6)
    cases.append(gap)

    sheet = Case("metal_sheet_4x4", "4x4", "TopLeft", "standard", "standard", 0.5, True, 160, size=168,
                 warning=True)
    for sweep in sheet.fixture.x + sheet.fixture.y:
        sweep.sheet = True
    cases.append(sheet)

    only_x = Case("x_only_4x4", "4x4", "BottomRight", "x", "standard", 1.0, False, 140, size=168)
    cases.append(only_x)

    quick = Case("quick_right_left", "quick", "Right-Left", "standard", "standard", 0.6, False, 300)
    for sweep in quick.fixture.x:
        sweep.gain = 0.2
    cases.append(quick)

    saturated = Case("quick_saturated", "quick", "Top-Down", "standard", "filtered", 0.2, True, 250, warning=True)
    cases.append(saturated)

    for case in cases:
        for sweep in case.fixture.x + case.fixture.y:
            sweep.em_values = em_values(rng, sweep.ascans, getattr(sweep, "weak", ()),
                                        getattr(sweep, "sheet", False), getattr(sweep, "gain", 1.0))
    return cases


def read_dump(path):
    raw = Path(path).read_bytes()
    width, height, ox, oy, warning = np.frombuffer(raw[:20], "<i4")
    return np.frombuffer(raw[20:], "<f4").reshape(height, width), (int(ox), int(oy)), bool(warning)


def check_kernel():
    printed = subprocess.run([EM_DUMP, "kernel"], check=True, capture_output=True, text=True).stdout
    kernel = np.array([float(line) for line in printed.split()], dtype=f32)
    for order in (2, 3):
        check(np.array_equal(kernel, savgol_coeffs(19, order).astype(f32)),
              "kernel differs from savgol_coeffs(19, %d): %s" % (order, kernel))
    check(abs(kernel[9] - 0.1189739) < 1e-7 and abs(kernel[0] + 0.0601504) < 1e-7, "kernel end values")


def check_gradient():
    # The colour bytes fixed for some gradient entries.
    plain, removed = colours(gradient(False), False), colours(gradient(True), False)
    check(tuple(plain[19]) == (151, 178, 204, 255) and tuple(plain[44]) == (255, 232, 30, 255)
          and tuple(plain[63]) == (216, 0, 0, 255), "gradient entries 19, 44, 63")
    check(tuple(colours(gradient(False), True)[63]) == (235, 0, 0, 255), "tinted entry 63")
    check(removed[10][3] == 134 and removed[19][3] == 255, "transparent background ramp")


def check_case(case):
    path = WORK / (case.name + ".zscan")
    case.fixture.write(str(path))
    params = case.params()
    dump = WORK / (case.name + ".bin")
    subprocess.run([EM_DUMP, str(path), str(dump), str(params["sensitivity"]), str(params["filtered"]),
                    str(int(params["useX"])), str(int(params["useY"]))], check=True)
    grid, origin, warning = read_dump(dump)
    kind, start_position = EM_KINDS[case.kind], START_POSITIONS[case.start]
    want, want_origin, want_warning = process(kind, start_position, case.passes(), params)
    check(grid.shape == want.shape, "%s: grid %s, NumPy %s" % (case.name, grid.shape, want.shape))
    if grid.shape == want.shape:
        difference = np.abs(grid.astype(np.float64) - want)
        check(difference.max() == 0, "%s: processor differs from NumPy by up to %g in %d cells"
              % (case.name, difference.max(), np.count_nonzero(difference)))
        check(np.count_nonzero(want) > want.size // 10, "%s: hardly any response" % case.name)
    check(origin == want_origin, "%s: origin %s, NumPy %s" % (case.name, origin, want_origin))
    check(warning == want_warning == case.warning,
          "%s: warning %s, NumPy %s, expected %s" % (case.name, warning, want_warning, case.warning))

    png = WORK / (case.name + ".png")
    printed = subprocess.run([KD_TOOL, "overlay", str(path), str(png)], check=True, capture_output=True,
                             text=True).stdout
    placement = json.loads(printed)
    identified = subprocess.run(["identify", "-format", "%w %h %[channels]", str(png)], check=True,
                                capture_output=True, text=True).stdout.split()
    width, height = (case.size, case.size) if case.size else (grid.shape[1], 30)
    check(identified == [str(width), str(height), "srgba"], "%s: identify says %s" % (case.name, identified))
    border = 24 if case.size else 0
    check(placement["origin"] == [origin[0] + border, origin[1] + border] and placement["cellSize"] == [5.0, 5.0],
          "%s: placement %s" % (case.name, placement))
    raw = subprocess.run(["convert", str(png), "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    pixels = np.frombuffer(raw, np.uint8).reshape(height, width, 4)
    remove_background = case.settings[3]
    expected = expected_image(grid, kind, start_position, remove_background, warning)
    mismatched = np.count_nonzero(np.any(pixels != expected, axis=2))
    check(mismatched == 0, "%s: %d pixels differ from the NumPy colouring" % (case.name, mismatched))
    if case.size:
        corner = tuple(int(b) for b in pixels[0, 0])
        check(corner == DESIGNED_BORDER[(remove_background, warning)],
              "%s: border pixel %s" % (case.name, corner))
    distinct = len(np.unique(pixels.reshape(-1, 4), axis=0))
    check(distinct >= (2 if warning else 10), "%s: only %d colours" % (case.name, distinct))


def main():
    WORK.mkdir(parents=True, exist_ok=True)
    check_kernel()
    check_gradient()
    for case in make_cases():
        check_case(case)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
