"""Background removal computed with NumPy and SciPy from its definition.

Reads shape.txt ("bscans traces samples timezero"), valid.txt (first and
count per B-scan) and input.f32 from the folder given, and writes one
<method>.f32 per removal method plus filtered.f32, the zero-phase low-pass of
signal.f32. Butterworth designs come from scipy.signal.butter and the
filtering from scipy.signal.lfilter, forwards and backwards over the signal
mirrored at both ends.

The pane split and the search over prefixes follow the library's own steps,
so these outputs pin today's numbers rather than prove them. The checks that
do not rest on the code are in AlgoBgRemovalTest: medians and means computed
by hand, the surface mask's cosine taper, and the invariant that a background
alike in every trace is removed, within one pane and across pane borders.
"""
import math
import sys
from pathlib import Path

import numpy as np
from scipy import signal

f32 = np.float32

# The algorithm's default tuning.
LAG, KMAX, SIGMA = 4, 150, f32(0.0006)
THRESHOLD, ACCEPTANCE, GATE = f32(1.0), f32(0.1), 20
FILTER_ORDER, FILTER_WN = 1, 0.2
SPLIT_LIMIT, MAX_PANE, OVERLAP = 500, 250, 10
BGR_MONO, TAPER_MONO, BGR_BI, TAPER_BI = 16, 20, 19, 10


def zero_phase(x, b, a):
    n = len(x)
    buffer = np.concatenate([x[::-1], x, x[::-1]]).astype(np.float64)
    buffer = signal.lfilter(b, a, buffer)
    buffer = signal.lfilter(b, a, buffer[::-1])[::-1]
    return buffer[n:2 * n].astype(f32)


def row_means(a):
    return a.astype(np.float64).mean(axis=1).astype(f32)[:, None]


def row_medians(a):
    if a.shape[1] == 1:
        return row_means(a)
    return np.median(a, axis=1).astype(f32)[:, None]


def best_prefix_end(q, count, sigma2):
    if count <= 0:
        return 0
    sums = np.cumsum(q[:count], dtype=f32)
    roots = np.sqrt(np.arange(1, count + 1, dtype=f32))
    return int(np.argmax(sums / roots / sigma2 - roots))


def energy_window(y, lag, kmax, sigma):
    rows, columns = y.shape
    window = np.zeros_like(y)
    kmax = min(kmax, rows - 1)
    sigma2 = f32(sigma * sigma)
    for j in range(columns):
        start = max(0, j - lag)
        mean = y[:, start:j + 1].astype(np.float64).mean(axis=1).astype(f32)
        q = mean * mean
        end = best_prefix_end(q, kmax, sigma2)
        reversed_q = q[:end + 1][::-1].copy()
        begin = max(end - best_prefix_end(reversed_q, end + 1, sigma2), 1)
        if begin <= end:
            window[begin:end + 1, j] = 1
    return window


def classify(a, time_zero, lowpass):
    count = a.shape[1]
    v = a - row_means(a)
    y = v[time_zero:]
    window = energy_window(y, LAG, KMAX, SIGMA)
    energy = ((y * window) ** 2).astype(np.float64).sum(axis=0).astype(f32)
    energy = zero_phase(energy, *lowpass)
    energy = energy - energy.min()
    central = max(count - 14, 1)
    start = (count - central) // 2
    threshold = f32(np.median(energy[start:start + central])) * THRESHOLD
    background = [j for j in range(count) if energy[j] < threshold]
    signal_traces = [-1] + [j for j in range(count) if energy[j] >= threshold] + [count]
    longest, connected = 0, []
    for left, right in zip(signal_traces, signal_traces[1:]):
        length = right - left - 1
        longest = max(longest, length)
        if length > GATE:
            connected += list(range(left + 1, right))
    cond_width = longest > GATE
    cond_height = f32(len(background)) / f32(count) > ACCEPTANCE
    if cond_width and cond_height:
        return a - row_medians(a[:, connected if connected else background])
    return a - row_means(a)


def surface_mask(samples, length, taper):
    length = min(max(length, 0), samples)
    taper = min(max(taper, 0), samples - length)
    mask = np.zeros(samples, dtype=f32)
    mask[:length] = 1
    j = np.arange(taper, dtype=f32)
    mask[length:length + taper] = (np.cos(f32(3.1415927) * j / f32(taper)) + f32(1)) / f32(2)
    return mask


def remove(method, a, bscan, time_zero, lowpass, highpass, masks):
    if method == "median":
        return a - row_medians(a)
    if method == "mean":
        return a - row_means(a)
    if method == "highpass":
        return np.array([zero_phase(row, *highpass) for row in a])
    if method == "surface":
        mask = masks[1] if bscan % 5 % 2 == 1 else masks[0]
        return a - mask[:, None] * row_means(a)
    return classify(a, time_zero, lowpass)


def ceil_ignoring_noise(value):
    whole = math.floor(value)
    return whole if value - whole <= 2.0 ** -52 else whole + 1


def run(method, volume, valid, time_zero):
    bscans, traces, samples = volume.shape
    lowpass = signal.butter(FILTER_ORDER, FILTER_WN, "lowpass")
    highpass = signal.butter(1, 0.01, "highpass")
    masks = (surface_mask(samples, BGR_MONO, TAPER_MONO), surface_mask(samples, BGR_BI, TAPER_BI))
    requested = 1 if traces <= SPLIT_LIMIT or method == "highpass" else -(-traces // MAX_PANE)
    panes = max(1, min(traces // 100, requested))
    overlap = OVERLAP
    m = traces * 100 / (overlap + (100 - overlap) * panes)
    width, step = ceil_ignoring_noise(m), ceil_ignoring_noise(m * (1 - overlap / 100))
    out = np.zeros_like(volume)
    index = -1
    while index < panes - 1 and index * step + width < traces:
        index += 1
        p0 = index * step
        w = min(traces - p0, width)
        pane = np.zeros((bscans, w, samples), dtype=f32)
        for b in range(bscans):
            first, count = valid[b]
            leading = max(0, first - p0)
            end = max(0, first + count - p0)
            n = max(0, min(w, end) - leading)
            if n:
                a = volume[b, p0 + leading:p0 + leading + n, :].T.copy()
                pane[b, leading:leading + n, :] = remove(method, a, b, time_zero, lowpass, highpass, masks).T
        faded = min(w, width - step) if index > 0 else 0
        f = (np.arange(1, faded + 1, dtype=f32) / f32(max(faded, 1)))[None, :, None]
        out[:, p0:p0 + faded] = f * pane[:, :faded] + (f32(1) - f) * out[:, p0:p0 + faded]
        out[:, p0 + faded:p0 + w] = pane[:, faded:]
    return out


def main():
    folder = Path(sys.argv[1])
    bscans, traces, samples, time_zero = (int(v) for v in (folder / "shape.txt").read_text().split())
    valid = np.loadtxt(folder / "valid.txt", dtype=int).reshape(bscans, 2)
    volume = np.fromfile(folder / "input.f32", dtype=f32).reshape(bscans, traces, samples)
    for method in ("median", "mean", "highpass", "surface", "classify"):
        run(method, volume, valid, time_zero).astype(f32).tofile(folder / f"{method}.f32")
    raw = np.fromfile(folder / "signal.f32", dtype=f32)
    zero_phase(raw, *signal.butter(2, 0.2, "lowpass")).tofile(folder / "filtered.f32")


if __name__ == "__main__":
    main()
