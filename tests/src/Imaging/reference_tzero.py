#!/usr/bin/python3
"""NumPy model of the first radar stages: time-zero detection, B-scan normalisation,
bistatic correction and bistatic replacement.

An independent NumPy model, written trace by trace from what each stage is meant to
do. Where it takes the library's own constants (search window, channel offsets) it
pins today's numbers rather than proves them; the hand-computed shifts, scales and
interpolations of TimeZeroDetectionTest, NormalizationBscanTest,
BistaticCorrectionTest and BistaticReplacementTest are the checks that do not rest
on either.

    reference_tzero.py OUTDIR

writes OUTDIR/cases.json and, per case, the input and the expected output volume as
raw little-endian float32 files. Volumes are indexed [bscan, trace, sample] here, which
is the library's layout (sample fastest) when written in C order.
"""
import json
import math
import os
import sys

import numpy as np

F32 = np.float32
DEFAULT_OFFSETS = (-3, -2, -3, -2, -3)
CHANNEL_NAMES = ("TX1RX1", "TX1RX2", "TX1RX3", "TX2RX1", "TX2RX2", "TX2RX3", "TX3RX1", "TX3RX2", "TX3RX3")

# Pulse search window of the time-zero estimate: lobe start from sample 2, nothing read
# beyond sample 97 (lobe end at most 98).
SEARCH_FIRST = 2
SEARCH_LAST = 97


def channel_group(num_bscans):
    if num_bscans % 5 == 0:
        return 5
    if num_bscans % 7 == 0:
        return 7
    raise ValueError("unexpected B-scan count")


def is_bistatic(b, group):
    return (b % group) % 2 == 1


def channel_name(b, use_tx1rx2, use_tx3rx2):
    p = b % 5
    return ("TX1RX1", "TX1RX2" if use_tx1rx2 else "TX2RX1", "TX2RX2", "TX3RX2" if use_tx3rx2 else "TX2RX3",
            "TX3RX3")[p]


# ---------------------------------------------------------------- time-zero detection


def pulse_threshold(neg_adc_threshold, ad_bits):
    g = min(2 ** (ad_bits - 1), abs(neg_adc_threshold))
    return -float(max(g, 1))


def pulse_estimate(trace, threshold):
    """Weighted centre of the first negative lobe, 0 when there is none."""
    n = len(trace)
    last = min(SEARCH_LAST, n - 1)
    start = None
    for s in range(SEARCH_FIRST, last):
        if trace[s] < threshold and trace[s + 1] < threshold:
            start = s
            break
    if start is None:
        return 0
    end = min(SEARCH_LAST + 1, n)
    for j in range(start + 2, last + 1):
        if trace[j] >= threshold:
            end = j
            break
    idx = np.arange(start, end, dtype=np.float64)
    w = np.sqrt(np.abs(trace[start:end]).astype(F32)).astype(np.float64)
    total = math.fsum(w)
    if total <= 0:
        return 0
    centre = math.fsum(idx * w) / total
    return int(math.floor(centre + 0.5))


def median_truncated(values):
    v = sorted(values)
    m = len(v)
    if m % 2 == 1:
        return v[m // 2]
    return (v[m // 2 - 1] + v[m // 2]) // 2


def clamp_shift(shift, num_samples):
    # A shift that would leave no sample is limited to the last one.
    return max(0, min(shift, max(num_samples - 1, 0)))


def shift_up(bscan, shift):
    out = np.zeros_like(bscan)
    n = bscan.shape[1]
    out[:, : n - shift] = bscan[:, shift:]
    return out


def time_zero_detection(vol, info, offsets=DEFAULT_OFFSETS, default_index=24, neg_adc_threshold=-4000,
                        ad_bits=16):
    nb, nt, ns = vol.shape
    thr = pulse_threshold(neg_adc_threshold, ad_bits)
    group = channel_group(nb)
    measured = [0] * nb
    applied = [0] * nb
    out = np.zeros_like(vol)
    for b in range(nb):
        if is_bistatic(b, group):
            continue
        first, count = info[b]
        if count <= 0:
            continue
        estimates = [pulse_estimate(vol[b, t], thr) for t in range(first, first + count)]
        missing = sum(1 for e in estimates if e == 0)
        measured[b] = median_truncated(estimates) if missing < count // 3 else default_index
        applied[b] = clamp_shift(measured[b] + offsets[b % 5], ns)
        out[b] = shift_up(vol[b], applied[b])
    for b in range(nb):
        if not is_bistatic(b, group):
            continue
        first, count = info[b]
        if count <= 0:
            continue
        prev, nxt = measured[b - 1], measured[b + 1]
        measured[b] = (prev + nxt) // 2 if prev > 0 and nxt > 0 else 0
        applied[b] = clamp_shift(measured[b] + offsets[b % 5], ns)
        out[b] = shift_up(vol[b], applied[b])
    largest = max(applied) if applied else 0
    out_samples = ns - largest if largest > 0 else ns
    return out, out_samples, applied


# ---------------------------------------------------------------- B-scan normalisation


def normalization_bscan(vol, info, factors, calibrated, vmin=-1.0, vmax=1.0, use_tx1rx2=False, use_tx3rx2=False,
                        ad_bits=16):
    nb, nt, ns = vol.shape
    out = np.zeros_like(vol)
    for b in range(nb):
        first = min(max(info[b][0], 0), nt - 1)
        count = min(info[b][1], nt - first)
        if count <= 0:
            continue
        valid = vol[b, first:first + count]
        if calibrated:
            scale = F32(factors.get(channel_name(b, use_tx1rx2, use_tx3rx2), 1.0)) / F32(2.0 ** (ad_bits - 1))
            out[b, first:first + count] = valid * F32(scale)
            continue
        lo, hi = valid.min(), valid.max()
        if hi == lo:
            continue
        s = (F32(vmax) - F32(vmin)) / (hi - lo)
        out[b, first:first + count] = valid * s + (F32(vmax) - s * hi)
    return out


# ---------------------------------------------------------------- bistatic correction


def monostatic_positions(num_samples, delta_t, antenna_offset, permittivity):
    # The sample interval and the record values are held as float32.
    delta_t, antenna_offset, permittivity = (float(F32(x)) for x in (delta_t, antenna_offset, permittivity))
    v = 3e8 / math.sqrt(permittivity)
    lag = antenna_offset / v
    pos = np.zeros(num_samples)
    for i in range(num_samples):
        d = (delta_t * i) ** 2 - lag ** 2
        pos[i] = math.sqrt(d) / delta_t if d >= 0 else 0.0
    return pos


def bistatic_correction(vol, delta_t, antenna_offset=0.0461, permittivity=6.0):
    nb, nt, ns = vol.shape
    group = channel_group(nb)
    T = monostatic_positions(ns, delta_t, antenna_offset, permittivity)
    out = vol.copy()
    for b in range(nb - 1):
        if not is_bistatic(b, group):
            continue
        src = vol[b].astype(np.float64)
        res = np.zeros((nt, ns))
        i = 0
        for k in range(ns):
            while i < ns and T[i] < k:
                i += 1
            if i == ns:
                break
            if i >= 1 and T[i] - T[i - 1] > 0:
                f = (k - T[i - 1]) / (T[i] - T[i - 1])
            elif T[i] > 0:
                f = k / T[i]
            else:
                f = 0.0
            p = src[:, i - 1] if i >= 1 else np.zeros(nt)
            res[:, k] = p + f * (src[:, i] - p)
        out[b] = res.astype(F32)
    return out


# ---------------------------------------------------------------- bistatic replacement


def bistatic_replacement(vol, info, replace_height=30, crossfade_len=10, enabled=False):
    nb, nt, ns = vol.shape
    group = channel_group(nb)
    out = vol.copy()
    h = min(max(replace_height, 0), ns)
    c = min(max(crossfade_len, 0), ns - h)
    if not enabled or h == 0:
        return out

    def valid_at(b, t):
        first, count = info[b]
        return first <= t < first + count

    for b in range(1, nb - 1):
        if not is_bistatic(b, group):
            continue
        for t in range(nt):
            prev_ok, next_ok = valid_at(b - 1, t), valid_at(b + 1, t)
            if prev_ok and next_ok:
                r = (out[b - 1, t].astype(np.float64) + out[b + 1, t]) / 2.0
            elif prev_ok:
                r = out[b - 1, t].astype(np.float64)
            else:
                r = np.zeros(ns)
            measured = out[b, t].astype(np.float64)
            trace = measured.copy()
            trace[:h] = r[:h]
            for s in range(h, h + c):
                w = (s - h + 1) / c
                trace[s] = (1.0 - w) * r[s] + w * measured[s]
            out[b, t] = trace.astype(F32)
    return out


# ---------------------------------------------------------------- generated volumes


def radar_volume(rng, nb, nt, ns, zero_samples, amplitude=9000.0, noise=150.0, silent_traces=()):
    """Traces with a negative direct-coupling lobe at each B-scan's time zero, its positive
    after-swing, a few deeper reflections and noise, in A/D counts."""
    s = np.arange(ns, dtype=np.float64)
    vol = rng.normal(0.0, noise, size=(nb, nt, ns))
    for b in range(nb):
        for t in range(nt):
            if (b, t) in silent_traces:
                continue
            t0 = zero_samples[b] + rng.uniform(-0.6, 0.6)
            a = amplitude * rng.uniform(0.8, 1.2)
            vol[b, t] += -a * np.exp(-0.5 * ((s - t0) / 1.6) ** 2)
            vol[b, t] += 0.6 * a * np.exp(-0.5 * ((s - t0 - 4.0) / 1.8) ** 2)
            for depth in (0.45, 0.7):
                vol[b, t] += 0.1 * a * np.sin(0.5 * (s - depth * ns)) * np.exp(-0.5 * ((s - depth * ns) / 3.0) ** 2)
    return vol.astype(F32)


def smooth_volume(rng, nb, nt, ns):
    s = np.arange(ns, dtype=np.float64)
    vol = np.empty((nb, nt, ns))
    for b in range(nb):
        for t in range(nt):
            vol[b, t] = 5000.0 * np.sin(0.21 * s + 0.3 * b + 0.17 * t) * np.exp(-s / ns) + rng.normal(0, 300.0, ns)
    return vol.astype(F32)


class CaseWriter:
    def __init__(self, outdir):
        self.outdir = outdir
        self.cases = []

    def add(self, name, algorithm, vol, info, expected, config="", calibration="", params=None, delta_t=5e-11,
            out_samples=None):
        inp = f"{name}.in.f32"
        exp = f"{name}.expected.f32"
        vol.astype("<f4").tofile(os.path.join(self.outdir, inp))
        expected.astype("<f4").tofile(os.path.join(self.outdir, exp))
        nb, nt, ns = vol.shape
        case = {
            "name": name,
            "algorithm": algorithm,
            "numSamples": ns,
            "numTraces": nt,
            "numBscans": nb,
            "firstValidTrace": [int(f) for f, _ in info],
            "numValidTraces": [int(c) for _, c in info],
            "config": config,
            "calibration": calibration,
            "params": params or {},
            "delta_t": delta_t,
            "input": inp,
            "expected": exp,
        }
        if out_samples is not None:
            case["outNumSamples"] = int(out_samples)
        self.cases.append(case)

    def finish(self):
        with open(os.path.join(self.outdir, "cases.json"), "w") as f:
            json.dump({"cases": self.cases}, f, indent=1)


def full_info(nb, nt):
    return [(0, nt)] * nb


def time_zero_cases(rng, w):
    nb, nt, ns = 10, 12, 128
    zeros = [30, 33, 31, 35, 29, 27, 34, 30, 36, 28]
    vol = radar_volume(rng, nb, nt, ns, zeros)
    info = full_info(nb, nt)
    out, out_ns, _ = time_zero_detection(vol, info)
    w.add("tzero_defaults", "TimeZeroDetection", vol, info, out, out_samples=out_ns)

    # Narrowed valid ranges, one empty B-scan, one with two traces, a B-scan with too
    # many silent traces (falls back to the default index) and a pulse past the window.
    zeros = [26, 40, 31, 28, 33, 30, 44, 25, 32, 95, 37, 29, 31, 97.3]
    silent = {(4, t) for t in range(5)}
    vol = radar_volume(rng, 14, nt, ns, zeros, silent_traces=silent)
    info = [(0, nt), (2, 8), (1, 10), (0, 0), (0, nt), (3, 9), (0, 2), (4, 6), (0, nt), (0, nt), (2, 10),
            (0, 0), (1, 11), (0, nt)]
    config = json.dumps({"Global": {"BistaticOptions": {"UseTX1RX2": True}, "ADBitResolution": 14},
                         "TimeZeroDetection": {"ChannelOffsets": {"TX1RX1": -5, "TX1RX2": 1, "TX2RX1": 7,
                                                                  "TX2RX2": -4, "TX2RX3": 0, "TX3RX3": -1,
                                                                  "DefaultTimeZeroIndex": 20},
                                               "NegADCThreshold": -3000}})
    out, out_ns, _ = time_zero_detection(vol, info, offsets=(-5, 1, -4, 0, -1), default_index=20,
                                         neg_adc_threshold=-3000, ad_bits=14)
    w.add("tzero_groups_of_seven_configured", "TimeZeroDetection", vol, info, out, config=config,
          out_samples=out_ns)

    # Short traces: the default index lies beyond the last sample.
    vol = rng.normal(0.0, 100.0, size=(5, 6, 16)).astype(F32)
    info = full_info(5, 6)
    config = json.dumps({"TimeZeroDetection": {"ChannelOffsets": {"DefaultTimeZeroIndex": 40}}})
    out, out_ns, _ = time_zero_detection(vol, info, default_index=40)
    w.add("tzero_shift_beyond_trace", "TimeZeroDetection", vol, info, out, config=config, out_samples=out_ns)


def normalization_cases(rng, w):
    nb, nt, ns = 10, 9, 64
    vol = smooth_volume(rng, nb, nt, ns)
    vol[7] = 1234.0
    info = [(0, nt), (1, 7), (0, nt), (2, 0), (0, nt), (-3, 5), (3, 50), (0, nt), (8, 1), (0, nt)]
    out = normalization_bscan(vol, info, {}, calibrated=False)
    w.add("norm_stretched", "NormalizationBscan", vol, info, out)

    out = normalization_bscan(vol, info, {}, calibrated=False, vmin=0.0, vmax=65535.0)
    w.add("norm_stretched_range", "NormalizationBscan", vol, info, out,
          params={"Min": 0.0, "Max": 65535.0})

    factors = {"TX1RX1": 0.8, "TX1RX2": 1.7, "TX2RX1": 0.6, "TX2RX2": 1.25, "TX3RX2": 0.9, "TX3RX3": 1.1}
    calibration = json.dumps({"RF": {name: {"Factor": value} for name, value in factors.items()}
                              | {"TX2RX3": {"Factor": 2}}})
    config = json.dumps({"Global": {"BistaticOptions": {"UseTX1RX2": True, "UseTX3RX2": False},
                                    "ADBitResolution": 14}})
    out = normalization_bscan(vol, info, factors, calibrated=True, use_tx1rx2=True, ad_bits=14)
    w.add("norm_calibrated", "NormalizationBscan", vol, info, out, config=config, calibration=calibration)

    out = normalization_bscan(vol, info, factors, calibrated=False, vmin=-2.0, vmax=3.0)
    w.add("norm_ignore_calibration", "NormalizationBscan", vol, info, out, config=config,
          calibration=calibration, params={"Min": -2.0, "Max": 3.0, "IgnoreCalibration": True})


def bistatic_cases(rng, w):
    nb, nt, ns = 10, 7, 96
    vol = smooth_volume(rng, nb, nt, ns)
    out = bistatic_correction(vol, 5e-11)
    w.add("bicorr_defaults", "BistaticCorrection", vol, full_info(nb, nt), out)

    vol7 = smooth_volume(rng, 7, nt, ns)
    config = json.dumps({"Global": {"Permittivity": 9.0, "TimeZero": 3},
                         "BistaticCorrection": {"AntennaOffset": 0.08}})
    out = bistatic_correction(vol7, 2.5e-11, antenna_offset=0.08, permittivity=9.0)
    w.add("bicorr_configured", "BistaticCorrection", vol7, full_info(7, nt), out, config=config,
          delta_t=2.5e-11)

    info = full_info(nb, nt)
    config = json.dumps({"BistaticReplacement": {"ReplaceHeight": 30, "CrossfadeLen": 10, "Enabled": True}})
    out = bistatic_replacement(vol, info, 30, 10, True)
    w.add("birepl_same_ranges", "BistaticReplacement", vol, info, out, config=config)

    info = [(0, nt), (1, 5), (2, 5), (0, 4), (0, nt), (1, 6), (0, 3), (0, nt), (3, 4), (0, nt)]
    config = json.dumps({"BistaticReplacement": {"ReplaceHeight": 20, "CrossfadeLen": 90, "Enabled": True}})
    out = bistatic_replacement(vol, info, 20, 90, True)
    w.add("birepl_own_ranges", "BistaticReplacement", vol, info, out, config=config)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    rng = np.random.default_rng(20261216)
    w = CaseWriter(outdir)
    time_zero_cases(rng, w)
    normalization_cases(rng, w)
    bistatic_cases(rng, w)
    w.finish()


if __name__ == "__main__":
    main()
