#!/usr/bin/env python3
"""Checks the bar analysis against SciPy and NumPy references written from the
published formulas: Savitzky-Golay filters, least-squares splines, linear
solves, the Levenberg-Marquardt bar fit against MINPACK, and the recovery of
bars from synthetic lines.

Usage: check_analysis.py DUMP_TOOL savgol|bspline|solve|lm|recovery [KBASE_DUMP_TOOL]
"""
import glob
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.interpolate import make_lsq_spline
from scipy.optimize import least_squares
from scipy.signal import savgol_filter


def close(got, want, rtol, what):
    scale = max(1.0, float(np.max(np.abs(want))))
    error = float(np.max(np.abs(np.asarray(got) - np.asarray(want)))) / scale
    assert error <= rtol, f"{what}: relative difference {error:.3g} > {rtol}"


def columns(path):
    return np.loadtxt(path, delimiter=",", skiprows=1, unpack=True)


def check_savgol(tmp):
    files = sorted(glob.glob(f"{tmp}/savgol_*.csv"))
    assert len(files) == 8, files
    for path in files:
        frame = int(os.path.basename(path).split("_")[1])
        x, smooth, d1, d2 = columns(path)
        for got, deriv in ((smooth, 0), (d1, 1), (d2, 2)):
            want = savgol_filter(x, frame, 4, deriv=deriv, mode="interp")
            close(got, want, 1e-9, f"{path} derivative {deriv}")


def spline_knots(n):
    """The filter's knots: m = ceil(n / 50) intervals placed by rounded sample indices."""
    m = math.ceil(n / 50.0)
    idx = []
    for i in range(m + 4):
        v = i * (n - 1) / (m + 3)
        idx.append(math.floor(v) if v - math.floor(v) < 0.5 else math.floor(v) + 1)
    inner = [(idx[k] + idx[k + 1] + idx[k + 2] + idx[k + 3]) / 4.0 for k in range(1, m)]
    last = n - 1 + 2.220446049250313e-13
    return np.array([0.0] * 5 + inner + [last] * 5)


def check_bspline(tmp):
    files = sorted(glob.glob(f"{tmp}/bspline_*.csv"))
    assert len(files) == 4, files
    for path in files:
        x, smooth, d1, d2 = columns(path)
        n = len(x)
        t = spline_knots(n)
        spline = make_lsq_spline(np.arange(n, dtype=float), x, t, k=4)
        samples = np.arange(n, dtype=float)
        close(smooth, spline(samples), 1e-9, f"{path} values")
        close(d1, spline.derivative(1)(samples), 1e-9, f"{path} first derivative")
        close(d2, spline.derivative(2)(samples), 1e-9, f"{path} second derivative")


def check_solve(tmp):
    files = sorted(glob.glob(f"{tmp}/solve_*.csv"))
    assert len(files) == 4, files
    for path in files:
        rows = [np.array([float(v) for v in line.split(",")]) for line in open(path).read().split()]
        n = len(rows) - 2
        a, b, x = np.array(rows[:n]), rows[n], rows[n + 1]
        close(x, np.linalg.solve(a, b), 1e-9, path)


def amplitude_from_width(col_a, col_b, width):
    """log A against log B of the column: bracketing interval, else the least-squares line."""
    la, lb, lw = np.log(col_a), np.log(col_b), math.log(abs(width))
    for k in range(len(lb) - 1):
        if lb[k] <= lw <= lb[k + 1] and lb[k + 1] != lb[k]:
            r0 = (la[k + 1] - la[k]) / (lb[k + 1] - lb[k])
            return math.exp(r0 * lw + la[k] - r0 * lb[k])
    r0, r1 = np.polyfit(lb, la, 1)
    return math.exp(r0 * lw + r1)


def bar_model(p, codes, mode, xs, stride, col_a, col_b):
    """Mode 1: |a| b^12 (b^2 - 11 u^2) / (b^2 + u^2)^7 per bar plus c0 - c1 * stride.
    Mode 0: |a| u b^12 / (b^2 + u^2)^6 per bar, then sample by sample the level
    c0 + c1 (x + 1) and the drift c2 * stride * D with D_0 = y_0 - c0 and
    D_k = D_(k-1) + y_0 - c0, y_0 the first sample as finished.
    Returns the model and the index of the first background entry."""
    y = np.zeros_like(xs)
    i = 2
    for code in codes:
        if code == 252:
            a, b, x0 = p[0], p[1], p[i]
            i += 1
        elif code < 12:
            b, x0 = p[i], p[i + 1]
            a = amplitude_from_width(col_a, col_b, b)
            i += 2
        else:
            a, b, x0 = p[i], p[i + 1], p[i + 2]
            i += 3
        u = xs - x0
        if mode == 0:
            y += abs(a) * u * b**12 / (b * b + u * u) ** 6
        else:
            y += abs(a) * b**12 * (b * b - 11 * u * u) / (b * b + u * u) ** 7
    if mode == 1:
        return y + p[i] - p[i + 1] * stride, i
    c0, c1, c2 = p[i], p[i + 1], p[i + 2]
    out = np.empty_like(y)
    d = 0.0
    first = 0.0
    for k in range(len(y)):
        v = y[k] + c0 + c1 * (xs[k] + 1)
        d = v - c0 if k == 0 else d + first - c0
        v -= c2 * stride * d
        if k == 0:
            first = v
        out[k] = v
    return out, i


def check_lm(tmp):
    files = sorted(glob.glob(f"{tmp}/lm_*.csv"))
    assert len(files) == 4, files
    for path in files:
        rows = [np.array([float(v) for v in line.split(",")]) for line in open(path).read().split()]
        codes = [int(c) for c in rows[0]]
        first, last, stride, status, mode = rows[1]
        p0, scales, ours, data, col_a, col_b = rows[2:8]
        assert status in (1, 2), f"{path}: status {status}"
        samples = np.arange(int(first), int(last) + 1, int(stride))
        xs = samples.astype(float)

        def residual(p):
            return bar_model(p, codes, mode, xs, stride, col_a, col_b)[0] - data[samples]

        reference = least_squares(residual, p0, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15).x
        background = bar_model(reference, codes, mode, xs, stride, col_a, col_b)[1]
        bars = slice(0 if 252 in codes else 2, background)
        close(ours[bars] / reference[bars], np.ones(background - bars.start), 1e-4, f"{path} bar parameters")
        # The background entries trade against each other; the curves they give must agree.
        ours_curve = bar_model(ours, codes, mode, xs, stride, col_a, col_b)[0]
        close(ours_curve, bar_model(reference, codes, mode, xs, stride, col_a, col_b)[0], 1e-6, f"{path} model")
        assert np.sum(residual(ours) ** 2) <= np.sum(residual(reference) ** 2) * (1 + 1e-6), path


# Channel 0 of the synthetic default base, read from its 13720-byte layout.
def knowledge_base(kbase_tool, tmp):
    subprocess.run([kbase_tool, "builtin", tmp], check=True)
    block = open(f"{tmp}/default.bin", "rb").read()
    depths = np.frombuffer(block, "<f4", 19, 200).astype(float)
    a = np.frombuffer(block, "<f4", 7 * 240, 280).reshape(7, 12, 20)[0, :11, :19].astype(float)
    b = np.frombuffer(block, "<f4", 7 * 240, 7000).reshape(7, 12, 20)[0, :11, :19].astype(float)
    return depths, a, b


def bar_response(depths, a_table, b_table, column, cover):
    """A log-linear and B linear in the cover between the base's rows."""
    log_a = np.interp(cover, depths, np.log(a_table[column]))
    return math.exp(log_a), float(np.interp(cover, depths, b_table[column]))


def check_recovery(tool, kbase_tool, tmp):
    depths, a_table, b_table = knowledge_base(kbase_tool, tmp)
    rng = np.random.default_rng(5)
    step = 1.5
    lines = {
        "one": [(200.0, 5, 35.0)],
        "three": [(90.0, 2, 30.0), (200.0, 6, 40.0), (310.0, 9, 28.0)],
        "five": [(60.0, 5, 25.0), (130.0, 1, 32.0), (200.0, 7, 28.0), (270.0, 3, 36.0), (340.0, 5, 30.0)],
    }
    for name, bars in lines.items():
        n = 400
        x = np.arange(n, dtype=float)
        signal = np.full(n, 20000.0)
        for position, column, cover in bars:
            a, b = bar_response(depths, a_table, b_table, column, cover)
            u = x - position
            signal += a * u * b**12 / (b * b + u * u) ** 6
        samples = np.round(signal + rng.normal(0.0, 0.5, n)).astype(int)
        path = f"{tmp}/line_{name}.csv"
        with open(path, "w") as out:
            out.write("0\n" + "\n".join(str(v) for v in samples) + "\n")
        lines_out = subprocess.run([tool, "module", path], check=True, capture_output=True, text=True).stdout.split()
        assert lines_out[0] == "result,0", lines_out
        found = [tuple(float(v) for v in line.split(",")) for line in lines_out[1:]]
        assert len(found) == len(bars), f"{name}: found {found}, want {bars}"
        for (position, cover, code), (want_position, want_column, want_cover) in zip(found, bars):
            assert abs(position - want_position * step) <= 2.0, f"{name}: position {position} vs {want_position * step}"
            assert abs(cover - want_cover) <= 3.0, f"{name}: cover {cover} vs {want_cover}"
            assert int(code) == want_column, f"{name}: code {code} vs {want_column}"


def main():
    tool, what = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        if what == "recovery":
            check_recovery(tool, sys.argv[3], tmp)
        else:
            subprocess.run([tool, what, tmp], check=True)
            {"savgol": check_savgol, "bspline": check_bspline, "solve": check_solve, "lm": check_lm}[what](tmp)
    print(f"{what}: matches")


if __name__ == "__main__":
    main()
