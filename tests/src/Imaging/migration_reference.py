"""Reference outputs of the three migrations, computed with NumPy from their
definitions, for MigrationsMatchNumPyTest.

usage: migration_reference.py <folder>
Reads <folder>/input.f32 (float32, shape "bscans traces samples" in
<folder>/shape.txt) and <folder>/params.txt ("timeZero permittivity dt dx"),
writes fk.f32, kirchhoff.f32, gazdag_dft.f32 and gazdag_fft.f32 in the
output shape (bscans, traces, samples - timeZero). The index arithmetic that
decides which bin or sample is read is done in float32, as the library does,
so that a value on the edge of a bin goes the same way; the sums are in
double precision.

Because that index arithmetic copies the library's, these outputs pin today's
numbers rather than prove them. The checks that do not rest on the code are
physical: AlgoMigrationFocusTest (each method gathers a point diffractor's
hyperbola onto its apex), the flat reflector that keeps its depth
(AlgoFkMigrationTest, AlgoGazdagMigrationTest) and the aperture and valid
range bounds of AlgoKirchhoffMigrationTest.
"""
import sys
from pathlib import Path

import numpy as np

f32 = np.float32


def ceil2(n):
    k = 0
    while (1 << k) < n:
        k += 1
    return k


def hamming_taper(n, length):
    taper = np.ones(n)
    flank = 0 if length < 2 else min(n // 2, length)
    if flank > 0:
        i = np.arange(flank)
        window = 0.54 - 0.46 * np.cos(2 * np.pi * i / (2 * flank - 1))
        taper[:flank] = window
        taper[n - 1 - i] = window
    return taper


def fk(v, tz, eps, dt, dx):
    bscans, traces, samples = v.shape
    nz, nx = 1 << ceil2(samples), 1 << ceil2(traces)
    half = nz // 2
    fn = f32(1) / (f32(2) * dt)
    df = fn / f32(half)
    ht = f32(0.1)
    fmax = fn * f32(0.6)
    ftaper = f32(0.2) * (fn - fmax)
    fcut = fmax + ftaper
    kcut = int(fcut / df + f32(0.5))
    k = kcut + 1
    taper = hamming_taper(2 * k, int(f32(k) * ftaper / fcut))
    wf = np.zeros(nz)
    wf[nz - k:] = taper[:k]
    wf[:k] = taper[:k][::-1]
    vh = f32(0.5) * (f32(3e8) / np.sqrt(eps))
    dip_edge = (f32(85) + f32(5)) * f32(3.1415927) / f32(180)
    rows = np.arange(nx)
    kx = np.where(rows <= nx // 2, rows, nx - rows).astype(f32) / (f32(nx) * dx)
    kz = np.arange(half + 1).astype(f32) * (df / vh)
    freq = vh * np.sqrt(kx[:, None] * kx[:, None] + kz[None, :] * kz[None, :])
    weight = np.zeros((nx, nz))
    for r in range(nx):
        a = vh * kx[r]
        i0 = max(1, int(a / df))
        if i0 == kcut:
            weight[r, i0] = 1
        else:
            kb = min(nz - 1, max(i0, int(a / (np.sin(dip_edge) * df))))
            weight[r, kb + 1:] = 1
        weight[r, nz - np.arange(1, half)] = weight[r, np.arange(1, half)]
        weight[r] *= wf

    out = np.zeros((bscans, traces, samples - tz))
    for b in range(bscans):
        s = np.zeros((nx, nz), complex)
        s[:traces, :samples - tz] = v[b, :, tz:]
        s = np.fft.fft2(s)
        m = np.zeros((nx, nz), complex)
        for r in range(nx):
            for p in range(1, half + 1):
                u = freq[r, p] / df
                if u > half or weight[r, p] == 0:
                    continue
                w = min(half, int(np.floor(u + f32(0.00005))))
                f = abs(u - f32(w))
                if f > ht:
                    j = np.arange(-4, 6)
                    q = np.clip(w + j, 1, half)
                    a = np.sum(s[r, q] * (6 - np.abs(f - j)) / (f - j))
                    m[r, p] = a * np.sin(np.pi * f) / (6 * np.pi) * np.exp(-1j * np.pi * f)
                else:
                    m[r, p] = s[r, w]
        for r in range(nx):
            m[(nx - r) % nx, nz - np.arange(1, half)] = np.conj(m[r, np.arange(1, half)])
        out[b] = np.fft.ifft2(m).real[:traces, :samples - tz]
    return out


def kirchhoff(v, tz, eps, dt, dx):
    bscans, traces, samples = v.shape
    base = f32(3e8) / np.sqrt(eps)
    # The RMS series as the library sums it: float32, one sample after the other.
    squares = np.full(samples, base * base * dt, dtype=f32)
    vel = np.sqrt(np.cumsum(squares, dtype=f32) / (np.arange(1, samples + 1).astype(f32) * dt))
    vel[-1] = vel[-2]
    vel = vel * f32(0.5)
    tan_a = f32(np.tan(f32(60) * f32(3.14159) / f32(180)))
    j = np.arange(samples)
    width = np.floor(tan_a * j.astype(f32) * dt * vel / (f32(2) * dx)).astype(int)
    aperture = np.minimum(np.maximum(width, 10), 32)
    h = f32(0.03)
    out = np.zeros((bscans, traces, samples - tz))
    for b in range(bscans):
        for d in range(-(traces - 1), traces):
            x = f32(d) * dx
            for jj in range(tz, samples):
                if abs(d) > aperture[jj]:
                    continue
                vj = vel[jj]
                t0 = f32(jj) * dt
                ta = np.sqrt((x + h) * (x + h) / (vj * vj) + t0 * t0)
                tb = np.sqrt((x - h) * (x - h) / (vj * vj) + t0 * t0)
                t = (ta + tb) / f32(2) - h / (f32(4) * vj)
                k = int(np.floor(t / dt + f32(1.5)))
                if k >= samples:
                    break
                w = float(t0 / t) * np.sqrt(samples * float(dt) / float(t)) if t > 0 else 1.0
                r = np.arange(max(0, -d), min(traces - 1, traces - 1 - d) + 1)
                out[b, r, jj - tz] += w * v[b, r + d, k]
    return out


def rms_ramp(n, dt, v):
    top, bottom = 1.2 * v, 0.95 * v
    c = int(2 * 0.08 / (dt * (top + bottom) / 2))
    u = np.full(n, bottom)
    i = np.arange(min(c, n))
    u[i] = top + i * (bottom - top) / (c - 1)
    rms = np.sqrt(np.cumsum(u * u) / np.arange(1, n + 1))
    rms[-1] = rms[-2]
    return rms


def angular(n, spacing):
    i = np.arange(n)
    return np.where(i <= n // 2, i, i - n) * 2 * np.pi / (n * spacing)


def phase_step(w, vel, kx, dt):
    h = w[:, None] ** 2 - vel[:, None] ** 2 * kx[None, :] ** 2
    a = dt * np.sqrt(np.maximum(h, 0))
    return np.where(h > 0, np.exp(1j * np.where(w[:, None] >= 0, a, -a)), 0)


def gazdag_dft(v, tz, eps, dt, dx):
    bscans, traces, samples = v.shape
    rows = samples - tz
    table = phase_step(angular(rows, dt), rms_ramp(rows, dt, 3e8 / np.sqrt(eps)), angular(traces, 2 * dx), dt)
    out = np.zeros((bscans, traces, rows))
    for b in range(bscans):
        e = np.fft.fft2(v[b, :, tz:].T.astype(complex))
        q = np.zeros((rows, traces), complex)
        for l in range(rows):
            e *= table
            q[l] = e.sum(axis=0)
        out[b] = (np.fft.ifft(q, axis=1) * traces).real.T
    return out


def gazdag_fft(v, tz, eps, dt, dx):
    bscans, traces, samples = v.shape
    rows = samples - tz
    nz = 1 << ceil2(rows)
    ox = ceil2(traces)
    if ox > 0 and traces - (1 << (ox - 1)) <= (traces >> 3):
        ox -= 1
    nx = 1 << ox
    first = (traces - nx) // 2 if traces > nx else 0
    count = min(traces, nx)
    table = phase_step(angular(nz, dt), rms_ramp(nz, dt, 3e8 / np.sqrt(eps)), angular(nx, 2 * dx), dt)
    table[0, :] = 0
    table[:, 0] = 0
    out = np.zeros((bscans, traces, rows))
    for b in range(bscans):
        d = np.zeros((nz, nx), complex)
        d[:rows, :count] = v[b, first:first + count, tz:].T
        e = np.fft.fft2(d)
        q = np.zeros((rows, nx), complex)
        for k in range(rows):
            e *= np.where(table != 0, table, 1)
            q[k] = np.where(table != 0, e, 0).sum(axis=0)
        out[b, first:first + count] = (np.fft.ifft(q, axis=1) * nx).real[:, :count].T
    return out


def main():
    folder = Path(sys.argv[1])
    shape = tuple(int(x) for x in (folder / "shape.txt").read_text().split())
    tz, eps, dt, dx = (folder / "params.txt").read_text().split()
    tz, eps, dt, dx = int(tz), f32(eps), f32(dt), f32(dx)
    v = np.fromfile(folder / "input.f32", dtype=np.float32).reshape(shape).astype(np.float64)
    for name, method in (("fk", fk), ("kirchhoff", kirchhoff), ("gazdag_dft", gazdag_dft),
                         ("gazdag_fft", gazdag_fft)):
        method(v, tz, eps, dt, dx).astype(np.float32).tofile(folder / (name + ".f32"))


if __name__ == "__main__":
    main()
