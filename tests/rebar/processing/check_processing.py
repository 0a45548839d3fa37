#!/usr/bin/env python3
"""Recomputes what the rebar-scanner processing documents compute, from the
rules of the image and quick-scan processing written out independently here
in NumPy, and compares with processing_dump's output: exact integers,
thresholds in float32.

    check_processing.py DUMP image|quick|block|golden
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

F = np.float32
SIZE = 198
KB_SIZE = 13720
RECORD_SIZE = 58560
KB_AT = 8
SPACING_AT, OFFSET_AT, COUNTS_AT, REVERSED_AT, SAMPLES_AT = 13728, 13732, 13736, 13752, 13760
FRACTIONS = [F(x) for x in (0.0002035, 0.0016283, 0.0054956, 0.013027, 0.025443, 0.043965, 0.069815,
                            0.10421, 0.14838, 0.20354, 0.27091, 0.35172, 0.44718, 0.55852, 0.68695,
                            0.88371)]
BAND_START = [0, 50, 99, 149]
BAND_SIZE = [50, 49, 50, 49]


def tdiv(a, b):
    """Integer division truncating toward zero, as C does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def clamp_u16(x):
    if not x > 0:
        return 0
    return 65535 if x >= 65535 else int(x)


def clamp_i16(x):
    return max(-32768, min(32767, int(x)))


def signal_threshold(x):
    t = clamp_u16(x)
    return 1 if t < 2 else t


class Knowledge:
    """A synthetic MR50 knowledge base: responses falling with depth."""

    def __init__(self, rng, diameters=5, depths=8):
        self.diameters, self.depths = diameters, depths
        self.depth = np.cumsum(rng.uniform(6, 14, 20)).astype(F) + F(4)
        base = rng.uniform(200, 900, (7, 12, 1))
        self.a = (base * np.exp(-np.arange(20) / rng.uniform(2.5, 4.0, (7, 12, 1)))).astype(F)

    def bytes(self):
        kb = bytearray(KB_SIZE)
        kb[32], kb[33] = self.diameters, self.depths
        kb[200:280] = self.depth.astype('<f4').tobytes()
        kb[280:280 + 7 * 12 * 20 * 4] = self.a.astype('<f4').tobytes()
        return bytes(kb)


class ImageScan:
    def __init__(self, rng, counts, reversed_lines, zero_pairs=()):
        self.kb = Knowledge(rng)
        self.spacing, self.offset = F(1.5), F(2.0)
        self.counts, self.reversed = counts, reversed_lines
        x = np.arange(400)
        samples = 20000 + rng.normal(0, 30, (8, 7, 400))
        for line in range(8):
            for bar in rng.uniform(40, 360, 3):
                height = rng.uniform(1000, 5000)
                samples[line] += height * np.exp(-((x - bar) / rng.uniform(8, 20)) ** 2)
        self.samples = np.clip(samples, 1, 65535).astype(np.uint16)
        for line, channel, pair in zero_pairs:
            self.samples[line, channel, 2 * pair] = 0

    def bytes(self):
        rec = bytearray(RECORD_SIZE)
        rec[KB_AT:KB_AT + KB_SIZE] = self.kb.bytes()
        rec[SPACING_AT:SPACING_AT + 8] = struct.pack('<ff', self.spacing, self.offset)
        rec[COUNTS_AT:COUNTS_AT + 16] = struct.pack('<8H', *self.counts)
        rec[REVERSED_AT:REVERSED_AT + 8] = bytes(self.reversed)
        rec[SAMPLES_AT:] = self.samples.astype('<u2').tobytes()
        return bytes(rec)


def trimmed_filter(samples):
    """The centred trimmed mean of 9 pair means of one track."""
    out, ring, in_list, window = [], [0] * 9, [False] * 9, []
    count = 0
    i = 0
    while len(out) < 200 and i < 208:
        slot = i % 9
        if i < 200 and samples[2 * i] and samples[2 * i + 1]:
            value = (int(samples[2 * i]) + int(samples[2 * i + 1])) // 2
            if in_list[slot]:
                window.remove(ring[slot])
            window.append(value)
            window.sort()
            ring[slot], in_list[slot] = value, True
            count = min(count + 1, 9)
        elif count > 0:
            if in_list[slot]:
                window.remove(ring[slot])
                in_list[slot] = False
            count -= 1

        def rank(r):
            return window[r - 1] if r <= len(window) else 65535
        if count == 0:
            out.append(0)
        elif count == 2:
            out.append((rank(1) + rank(2)) // 2)
        elif count == 3:
            out.append(rank(2))
        elif count == 5:
            out.append((rank(2) + rank(3) + rank(4)) // 3)
        elif count == 7:
            out.append((rank(3) + rank(4) + rank(5)) // 3)
        elif count == 9:
            out.append(sum(rank(r) for r in range(3, 8)) // 5)
        i += 1
    return out + [0] * (200 - len(out))


def slope(x):
    s = sum((j - 7) * int(x[j]) for j in range(15))
    return int(s * 15 * 8.0 / 4200.0)


def geometry(scan, line, origin):
    n = min(scan.counts[line], 400) // 2
    count = 0 if n < 3 else n - 2
    aligned = count != 0 and (origin in (1, 2) if line < 4 else origin in (2, 3))
    start = SIZE - count if aligned else 0
    gap_start = 0 if aligned else count
    return start, count, gap_start, SIZE - count


def table_a(scan, row, d, k):
    return scan.kb.a[6 - row, d, k]


def reference_image(scan, origin, depth_cut):
    kb = scan.kb
    mapped = lambda line, c, apply: 6 - c if apply and scan.reversed[line] == 1 else c
    filtered = np.array([[trimmed_filter(scan.samples[l, c]) for c in range(7)] for l in range(8)])
    filtered = filtered.reshape(56, 200)
    # Channel factors.
    factors = [F(1.0)] * 7
    d, k = (kb.diameters - 1) // 2, (kb.depths - 1) // 2
    for r in range(7):
        if table_a(scan, r, d, k) != 0:
            factors[r] = F(table_a(scan, 3, d, k) / table_a(scan, r, d, k))
    grad = np.zeros((56, SIZE), np.int64)
    sgrad = np.zeros((56, SIZE), np.int64)
    cmin, cmax = [65535] * 7, [0] * 7
    geo = [geometry(scan, l, origin) for l in range(8)]
    for line in range(8):
        start, n = geo[line][0], geo[line][1]
        for c in range(7):
            t = line * 7 + c
            f = filtered[t]
            for kk in range(1, n + 1):
                p = start + kk - 1
                dd = (int(f[p + 2]) - int(f[p])) * 4
                if 14 <= kk < n - 14:
                    b, e = slope(f[p - 13:p + 2]), slope(f[p + 1:p + 16])
                    if dd < 5000 and b < 0 and e < 0:
                        m = e if abs(e) <= abs(b) else b
                        dd -= tdiv(m, 2)
                    mean = tdiv(b + e, 2)
                    flat = -40 <= dd <= 40
                    v = 40 if flat and mean >= 40 else (mean if flat else dd)
                    u, s = (0 if v <= 0 else clamp_u16(v)), clamp_i16(v)
                else:
                    u, s = (clamp_u16(dd), clamp_i16(dd)) if dd > 40 else (0, 0)
                grad[t, p], sgrad[t, p] = u, s
                row = mapped(line, c, False)
                cmin[row], cmax[row] = min(cmin[row], u), max(cmax[row], u)
    # Thresholds.
    thresholds = np.zeros((7, 16), np.int64)
    level_range = F(0.0)
    first_depth = kb.depth[0]
    if depth_cut > 0 and F(depth_cut) > first_depth:
        diameter = 2 if 2 < kb.diameters else (kb.diameters - 1) // 2
        cut = scan.offset + F(depth_cut)
        i = next((j for j in range(kb.depths) if kb.depth[j] > cut), kb.depths)
        assert 0 < i < kb.depths, "the scenario's cut lies inside the base"
        e, f = kb.depth[i - 1], kb.depth[i]
        for r in range(7):
            a0, a1 = table_a(scan, r, diameter, i - 1), table_a(scan, r, diameter, i)
            value = a0 + (a1 - a0) * (cut - e) / (f - e)
            thresholds[r, :] = signal_threshold(value * F(2.0) * F(8.0) * scan.spacing * F(1.0) + F(0.5))
    else:
        low, high = F(1e30), F(0.0)
        for r in range(7):
            low = min(low, F(cmin[r]) * factors[r])
            high = max(high, F(cmax[r]) * factors[r])
        level_range = F(high - low)
        for r in range(7):
            for q in range(16):
                thresholds[r, q] = signal_threshold((low + level_range * FRACTIONS[q]) / factors[r])
    # Level image.
    def level(value, th):
        for j in range(15):
            if th[j] >= value:
                return 15 - j
        return 0
    image = np.zeros((SIZE, SIZE), np.int64)
    for line in range(8):
        start, n = geo[line][0], geo[line][1]
        band = line % 4
        for c in range(7):
            th = thresholds[mapped(line, c, True)]
            first = BAND_START[band] + 7 * c
            last = BAND_START[band] + BAND_SIZE[band] if c == 6 else first + 7
            for p in range(start, start + n):
                lv = level(grad[line * 7 + c, p], th)
                if line < 4:
                    image[first:last, p] = lv
                else:
                    image[p, first:last] = np.minimum(image[p, first:last], lv)
    yy, xx = np.mgrid[0:SIZE, 0:SIZE]
    dots = np.where(((yy % 4 == 0) & (xx % 4 == 0)) | ((yy % 4 == 2) & (xx % 4 == 2)), 0, 15)
    for line in list(range(4)) + list(range(4, 8)):
        _, _, gs, gl = geo[line]
        if gl == 0:
            continue
        b0, b1 = BAND_START[line % 4], BAND_START[line % 4] + BAND_SIZE[line % 4]
        if line < 4:
            image[b0:b1, gs:gs + gl] = dots[b0:b1, gs:gs + gl]
        else:
            image[gs:gs + gl, b0:b1] = dots[gs:gs + gl, b0:b1]
    # Depth table and map.
    diameter = 2 if 2 < kb.diameters else (kb.diameters - 1) // 2
    table = np.zeros((7, 200), np.int64)
    whole = lambda x: int(x) if 0 <= x < 200 else 0
    for i in range(1, kb.depths):
        e, f = kb.depth[i - 1], kb.depth[i]
        g = f - e
        if g < F(1e-10):
            g = F(1.0)
        for v in range(whole(e), whole(f) + 1):
            index = int(F(v) - scan.offset)
            if not 0 <= index < 200:
                continue
            for r in range(7):
                a0, a1 = table_a(scan, r, diameter, i - 1), table_a(scan, r, diameter, i)
                value = a0 + (F(v) - e) * (a1 - a0) / g
                table[r, index] = signal_threshold(value * F(2.0) * F(8.0) * scan.spacing * F(1.0) + F(0.5))
    first, last = whole(kb.depth[0]), whole(kb.depth[kb.depths - 1])
    for r in range(7):
        table[r, :first] = table[r, first]
        table[r, last + 1:] = table[r, last]
        for i in range(1, 200):
            if table[r, i] == 0:
                table[r, i] = table[r, i - 1]
    depth_map = np.full((56, SIZE), 255, np.int64)
    for line in range(8):
        start, n = geo[line][0], geo[line][1]
        for c in range(7):
            row = table[mapped(line, c, True)]
            for p in range(start, start + n):
                u = grad[line * 7 + c, p]
                low, high = first % 200, 199
                for _ in range(5):
                    if not low < high:
                        break
                    m = (low + high) // 2
                    if u < row[m]:
                        low = m + 1
                    elif row[m] < u:
                        high = m - 1
                while low <= high and row[low] >= u:
                    low += 1
                if low < 200:
                    depth_map[line * 7 + c, p] = low
    # Thumbnail: 6 x 6 means, two 4-bit pixels a byte.
    thumb = np.zeros((33, 17), np.int64)
    for t in range(33):
        rows = image[6 * t:6 * t + 6]
        for kk in range(16):
            thumb[t, kk] = rows[:, 12 * kk:12 * kk + 6].sum() // 36 * 16 + rows[:, 12 * kk + 6:12 * kk + 12].sum() // 36
        thumb[t, 16] = rows[:, 192:198].sum() // 36 * 16
    return dict(filtered=filtered, gradient=grad, signed=sgrad, thresholds=thresholds,
                range=level_range, image=image, table=table, map=depth_map, thumbnail=thumb.reshape(-1))


def read_image_dump(path):
    data = open(path, 'rb').read()
    at = 0

    def take(dtype, count):
        nonlocal at
        arr = np.frombuffer(data, dtype, count, at)
        at += arr.nbytes
        return arr.astype(np.int64) if dtype != '<f4' else arr
    out = dict(filtered=take('<u2', 56 * 200).reshape(56, 200), gradient=take('<u2', 56 * SIZE).reshape(56, SIZE),
               signed=take('<i2', 56 * SIZE).reshape(56, SIZE), thresholds=take('<u2', 112).reshape(7, 16),
               range=take('<f4', 1)[0], image=take('u1', SIZE * SIZE).reshape(SIZE, SIZE),
               table=take('<u2', 1400).reshape(7, 200), map=take('u1', 56 * SIZE).reshape(56, SIZE),
               thumbnail=take('u1', 561))
    assert at == len(data), "dump size"
    return out


def run(dump, *args):
    subprocess.run([dump, *map(str, args)], check=True)


def image_scenarios():
    rng = np.random.default_rng(38)
    # Full lines, a count over 400, short lines, lines too short to show, odd
    # counts, reversed lines and zero pairs inside and at the start.
    yield 'full', ImageScan(rng, [400] * 8, [0] * 8), 0, 0.0
    yield 'mixed', ImageScan(rng, [400, 350, 12, 5, 399, 600, 200, 64], [0, 1, 0, 0, 1, 0, 0, 1],
                             zero_pairs=[(0, 2, 0), (0, 2, 1), (0, 3, 50), (4, 1, 100), (4, 1, 102)]), 2, 0.0
    yield 'aligned', ImageScan(rng, [300, 280, 260, 240, 300, 280, 260, 240], [1, 0, 1, 0, 0, 1, 0, 1]), 3, 0.0
    yield 'depth-cut', ImageScan(rng, [400] * 8, [0, 0, 1, 0, 0, 0, 0, 1]), 1, 40.0


def check_image(dump, folder):
    failures = 0
    for name, scan, origin, cut in image_scenarios():
        record = os.path.join(folder, name + '.rec')
        out = os.path.join(folder, name + '.out')
        open(record, 'wb').write(scan.bytes())
        run(dump, 'image', record, out, origin + 1, cut)
        got, want = read_image_dump(out), reference_image(scan, origin, cut)
        for key in ('filtered', 'gradient', 'signed', 'thresholds', 'image', 'table', 'map', 'thumbnail'):
            if not np.array_equal(got[key], want[key]):
                diff = np.argwhere(got[key] != want[key])
                print(f'{name}: {key} differs at {len(diff)} places, first {diff[:3].tolist()}')
                failures += 1
        if got['range'] != want['range']:
            print(f'{name}: level range {got["range"]} != {want["range"]}')
            failures += 1
        levels = set(np.unique(got['image']).tolist())
        if not levels <= set(range(16)) or len(levels) < 2:
            print(f'{name}: levels {levels}')
            failures += 1
    return failures


def reference_covers(kb, spacing, offset, direction, diameter, samples):
    count = min(len(samples), 20000)
    s = [int(x) for x in samples[:count]]
    cover = [0] * count
    k = F(1.0) / (spacing * F(30.0))
    # The document starts with the file's diameter as the adapter reports
    # it: the stored number less one, 2 when none is stored; an index past
    # the base's diameters becomes 2.
    index = diameter - 1 if diameter else 2
    if index >= kb.diameters:
        index = 2 if kb.diameters > 2 else kb.diameters - 1
    curve = [kb.a[3, index, j] for j in range(kb.depths)]
    skip = 3

    def invalidate(i):
        if i == 1:
            cover[0] = 65535
        elif i == 2:
            cover[0] = cover[1] = 65535
        elif i > 2 and cover[i - 1] != 65535:
            if cover[i - 2] == 65535:
                cover[i - 1] = 65535
            elif cover[i - 3] == 65535:
                cover[i - 2] = cover[i - 1] = 65535
    for i in range(count):
        if s[i] == 0:
            skip, value = 3, 65535
        elif skip > 0:
            skip, value = skip - 1, 65535
        else:
            g = F(3 * s[i] + s[i - 1] - s[i - 2] - 3 * s[i - 3]) * k * F(3.0)
            if not g > curve[-1]:
                value = 65535
            else:
                j = next(j for j in range(len(curve)) if curve[j] < g)
                if j == 0:
                    value = 0
                else:
                    e, f = kb.depth[j - 1], kb.depth[j]
                    c = e + (f - e) * (g - curve[j - 1]) / (curve[j] - curve[j - 1]) - offset
                    value = 65535 if c > F(100.0) else clamp_u16(c)
        cover[i] = value
        if value == 65535:
            invalidate(i)
    if count >= 3 and cover[count - 3] == 65535:
        cover[count - 2] = cover[count - 1] = 65535
    if count >= 2 and cover[count - 2] == 65535:
        cover[count - 1] = 65535
    profile = [0] * SIZE
    for i, v in enumerate(cover):
        if v < 100:
            column = int(i * 197.0 / max(count, 197))
            c = (2 * v) & 0xFF
            if profile[column] == 0 or (c != 0 and c < profile[column]):
                profile[column] = c
    gaps, state = [], 0
    for i in range(count):
        if state == 0 and s[i]:
            state = 1
        elif state == 1 and not s[i]:
            state = 2
        elif state == 2 and s[i]:
            gaps.append(count - i if direction in (2, 3) else i)
            state = 1
    return count, cover, profile, gaps


def check_quick(dump, folder):
    rng = np.random.default_rng(5)
    failures = 0
    for name, count, direction, diameter in (('forward', 3000, 0, 2), ('reversed', 394, 2, 0),
                                             ('long', 30000, 1, 4)):
        kb = Knowledge(rng)
        spacing, offset = F(1.5), F(3.0)
        x = np.arange(count)
        samples = 20000 + rng.normal(0, 20, count)
        for bar in rng.uniform(0, count, max(count // 150, 2)):
            samples += rng.uniform(500, 3000) * np.exp(-((x - bar) / rng.uniform(5, 15)) ** 2)
        samples = np.clip(samples, 1, 65535).astype(np.uint16)
        for start in rng.integers(0, count - 20, 4):
            samples[start:start + rng.integers(1, 12)] = 0
        samples[-5:] = 0
        path, out = os.path.join(folder, name + '.quick'), os.path.join(folder, name + '.covers')
        with open(path, 'wb') as f:
            f.write(kb.bytes() + struct.pack('<ffHBB', spacing, offset, count, direction, diameter))
            f.write(samples.astype('<u2').tobytes())
        run(dump, 'quick', path, out)
        data = open(out, 'rb').read()
        got_count = struct.unpack_from('<H', data)[0]
        got_covers = list(np.frombuffer(data, '<u2', got_count, 2))
        at = 2 + 2 * got_count
        got_profile = list(data[at:at + SIZE])
        gaps = struct.unpack_from('<H', data, at + SIZE)[0]
        got_gaps = list(np.frombuffer(data, '<u2', gaps, at + SIZE + 2))
        want = reference_covers(kb, spacing, offset, direction, diameter, samples)
        for label, a, b in (('count', got_count, want[0]), ('covers', got_covers, want[1]),
                            ('profile', got_profile, want[2]), ('gaps', got_gaps, want[3])):
            if a != b:
                print(f'{name}: {label} differs')
                failures += 1
        valid = sum(1 for v in want[1] if v != 65535)
        if valid == 0:
            print(f'{name}: the scenario finds no bars')
            failures += 1
    return failures


def check_block(dump, folder):
    rng = np.random.default_rng(9)
    scans = [ImageScan(rng, [400] * 8, [0] * 8) for _ in range(9)]
    path, out = os.path.join(folder, 'block.rec'), os.path.join(folder, 'block.out')
    open(path, 'wb').write(b''.join(s.bytes() for s in scans))
    run(dump, 'block', path, out)
    images = np.frombuffer(open(out, 'rb').read(), 'u1').reshape(10, SIZE, SIZE).astype(np.int64)
    block, subs = images[0], images[1:]
    failures = 0
    for n in range(9):
        means = subs[n].reshape(66, 3, 66, 3).sum(axis=(1, 3)) // 9
        tile = block[n // 3 * 66:n // 3 * 66 + 66, n % 3 * 66:n % 3 * 66 + 66]
        if not np.array_equal(tile, means):
            print(f'tile {n} is not the 3 x 3 mean of its sub-scan')
            failures += 1
        if not np.array_equal(subs[n], reference_image(scans[n], 0, 0.0)['image']):
            print(f'sub-scan {n} differs from the reference')
            failures += 1
    return failures


# Level images, thumbnails and the block image of the fixed scenarios, as
# checked against the reference above; a change shows here first.
GOLDEN = {
    'full.levels.pgm': 'a64d21be84b288611d8c9c839482fc508d03772cbc9a0c23855f1f5f7b231d58',
    'full.thumbnail.pgm': 'd3d6db933c49a071b3404c6b43651a56f3d384c53a9317d50cd7cad3a20ce763',
    'full.overlay.pgm': '6d660ddd5e5ff9c0ccff0c342bd4cabffe370cfd60c6074904c8e8fa9cf0e05f',
    'mixed.levels.pgm': '53a94adde1ed93813ccbefd78c8ce3b98c2ad2e6c95b62fe3f4962a840d3c238',
    'mixed.thumbnail.pgm': '29e1913ba059b90e883de42ee2e3325375cfbdd7e944af792ed263a5800d7936',
    'mixed.overlay.pgm': '6d660ddd5e5ff9c0ccff0c342bd4cabffe370cfd60c6074904c8e8fa9cf0e05f',
    'aligned.levels.pgm': '894945172e833807f646585b1197b665e813f5b6d86c418474a1ce5ef0f21e93',
    'aligned.thumbnail.pgm': 'f0ace71b52df1d8617c1b4465c643258129376aa93c60b5cc8a149c4d1e1dba1',
    'aligned.overlay.pgm': '6d660ddd5e5ff9c0ccff0c342bd4cabffe370cfd60c6074904c8e8fa9cf0e05f',
    'depth-cut.levels.pgm': 'eef3803c60025330060d746dfcf3b557b3120a2fc5c84256ce23db39e0188cbd',
    'depth-cut.thumbnail.pgm': '5dd19d51e784615ecdfaef6dd5db3cdc8519832c6f3acf36e7e99bf897c88751',
    'depth-cut.overlay.pgm': '6d660ddd5e5ff9c0ccff0c342bd4cabffe370cfd60c6074904c8e8fa9cf0e05f',
}


def check_golden(dump, folder):
    failures = 0
    for name, scan, origin, cut in image_scenarios():
        record, out = os.path.join(folder, name + '.rec'), os.path.join(folder, name + '.out')
        open(record, 'wb').write(scan.bytes())
        run(dump, 'image', record, out, origin + 1, cut)
        for suffix, size in (('.levels.pgm', SIZE), ('.thumbnail.pgm', 33), ('.overlay.pgm', SIZE)):
            pgm = out + suffix
            described = subprocess.run(['identify', '-format', '%w %h %[colorspace]', pgm], check=True,
                                       capture_output=True, text=True).stdout.split()
            if described != [str(size), str(size), 'Gray']:
                print(f'{name}{suffix}: identify says {described}')
                failures += 1
            digest = hashlib.sha256(open(pgm, 'rb').read()).hexdigest()
            key = name + suffix
            if GOLDEN.get(key) != digest:
                print(f'{key}: sha256 {digest} is not the golden one')
                failures += 1
    return failures


def main():
    dump, what = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        failures = dict(image=check_image, quick=check_quick, block=check_block, golden=check_golden)[what](dump, folder)
    print('ok' if failures == 0 else f'{failures} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
