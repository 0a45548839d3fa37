#!/usr/bin/python3
"""Writes reference vectors for the signal-processing layer's tests.

Every line is a name followed by its values, written with repr() so that the
C++ side reads back the exact doubles. Complex arrays are interleaved
(re, im); two-dimensional arrays are row by row. Inputs come from a seeded
generator, so the file is the same on every run.
"""
import sys

import numpy as np
import scipy.signal
import scipy.special

rng = np.random.default_rng(20261216)
lines = []


def put(name, values):
    values = np.asarray(values)
    if np.iscomplexobj(values):
        flat = np.empty(values.size * 2)
        flat[0::2] = values.real.ravel()
        flat[1::2] = values.imag.ravel()
    else:
        flat = values.astype(np.float64).ravel()
    lines.append(name + " " + " ".join(repr(float(v)) for v in flat))


def complex_input(shape):
    values = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
    return values.astype(np.complex64)


# One-dimensional complex DFT, forward and inverse, in NumPy's three scalings.
for n in (1, 7, 64, 100, 1000):
    x = complex_input(n)
    put(f"dft_in_{n}", x)
    for norm in ("backward", "forward", "ortho"):
        put(f"dft_fwd_{norm}_{n}", np.fft.fft(x.astype(np.complex128), norm=norm))
        put(f"dft_inv_{norm}_{n}", np.fft.ifft(x.astype(np.complex128), norm=norm))

# Two-dimensional complex transforms of width x height (rows of width values).
for width, height in ((8, 4), (16, 16), (5, 3), (12, 7)):
    x = complex_input((height, width))
    put(f"dft2_in_{width}x{height}", x)
    put(f"dft2_fwd_{width}x{height}", np.fft.fft2(x.astype(np.complex128)))
    put(f"dft2_inv_{width}x{height}", np.fft.ifft2(x.astype(np.complex128)))

# Analytic signals, including traces longer than 1024 samples.
for n in (1, 2, 7, 64, 482, 511, 1000, 2048, 4099):
    x = rng.standard_normal(n).astype(np.float32)
    put(f"hilbert_in_{n}", x)
    put(f"hilbert_out_{n}", scipy.signal.hilbert(x.astype(np.float64)))

# Butterworth designs: cut-off relative to the sampling rate, so SciPy's Wn
# (relative to Nyquist) is twice it.
DESIGNS = (("lowpass", 2, 0.05), ("highpass", 1, 0.005), ("lowpass", 4, 0.2), ("highpass", 3, 0.3),
           ("lowpass", 8, 0.1))
signal = rng.standard_normal(300).astype(np.float32)
put("iir_signal", signal)
for btype, order, freq in DESIGNS:
    b, a = scipy.signal.butter(order, 2 * freq, btype=btype)
    name = f"butter_{btype}_{order}_{freq}"
    put(name, np.concatenate([b, a]))
    put(name + "_filtered", scipy.signal.lfilter(b, a, signal.astype(np.float64)))

fir_taps = rng.standard_normal(5)
put("fir_taps", fir_taps)
put("fir_filtered", scipy.signal.lfilter(fir_taps, [1.0], signal.astype(np.float64)))

# Convolution and auto-correlation.
for len1, len2 in ((4, 3), (1, 1), (50, 19), (7, 30)):
    a = rng.standard_normal(len1).astype(np.float32)
    b = rng.standard_normal(len2).astype(np.float32)
    put(f"conv_a_{len1}_{len2}", a)
    put(f"conv_b_{len1}_{len2}", b)
    put(f"conv_out_{len1}_{len2}", np.convolve(a.astype(np.float64), b.astype(np.float64)))

# Short traces are summed directly, long ones through their spectrum; a
# periodic component gives the long ones lags far from 0 that matter.
for n in (40, 300, 1001):
    t = np.arange(n)
    x = (rng.standard_normal(n) + 3 * np.sin(2 * np.pi * t / 17)).astype(np.float32)
    put(f"autocorr_in_{n}", x)
    full = np.correlate(x.astype(np.float64), x.astype(np.float64), mode="full")[n - 1:]
    put(f"autocorr_none_{n}", full)
    put(f"autocorr_norm_a_{n}", full / n)
    put(f"autocorr_norm_b_{n}", full / (n - t))

# Windows: NumPy's where its parameterisation is the layer's, otherwise the
# published definitions (Blackman with a free alpha; Kaiser with alpha scaled
# by (N - 1) / 2, which is NumPy's beta).
for n in (3, 10, 33):
    put(f"win_hamming_{n}", np.hamming(n))
    put(f"win_hann_{n}", np.hanning(n))
    put(f"win_bartlett_{n}", np.bartlett(n))
    put(f"win_blackman_std_{n}", np.blackman(n))
    k = np.arange(n)
    alpha = 0.3
    put(f"win_blackman_0.3_{n}", (alpha + 1) / 2 - 0.5 * np.cos(2 * np.pi * k / (n - 1))
        - alpha / 2 * np.cos(4 * np.pi * k / (n - 1)))
    half = (n - 1) / 2
    put(f"win_kaiser_0.5_{n}", np.kaiser(n, 0.5 * half))
    put(f"win_kaiser_published_0.5_{n}",
        scipy.special.i0(0.5 * np.sqrt(half ** 2 - (k - half) ** 2)) / scipy.special.i0(0.5 * half))

# Taper flanks: the first half of a window of twice the flank length.
put("taper_hamming_6", np.hamming(6))
put("taper_hann_6", np.hanning(6))

# Root-mean-square series.
x = rng.uniform(0.5, 2.0, 25).astype(np.float32)
delta = 0.25
put("rms_in", x)
series = np.sqrt(np.cumsum(x.astype(np.float64) ** 2 * delta) / ((np.arange(len(x)) + 1) * delta))
series[-1] = series[-2]
put("rms_out", series)

# Vector statistics and element-wise results.
x = rng.standard_normal(101).astype(np.float32)
put("stats_in", x)
put("stats_sorted", np.sort(x))
put("stats_mean", [np.mean(x.astype(np.float64))])
put("stats_sum", [np.sum(x.astype(np.float64))])
put("stats_cumsum", np.cumsum(x, dtype=np.float32))
z = complex_input(33)
put("magnitude_in", z)
put("magnitude_out", np.abs(z.astype(np.complex128)))

# Real two-dimensional transforms of width x height: the half spectrum of
# NumPy's rfft2 and, unscaled, the image back from it.
for width, height in ((2, 1), (8, 4), (32, 16)):
    x = rng.standard_normal((height, width)).astype(np.float32)
    put(f"rfft2_in_{width}x{height}", x)
    put(f"rfft2_fwd_{width}x{height}", np.fft.rfft2(x.astype(np.float64)))

with open(sys.argv[1], "w", encoding="ascii") as out:
    out.write("\n".join(lines) + "\n")
