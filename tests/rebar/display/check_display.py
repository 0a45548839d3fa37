#!/usr/bin/env python3
"""Reads the display documents' BMP pictures back with ImageMagick and checks
each pixel against the drawing rules written out here: identify for the file
format, `convert x.bmp txt:-` for the pixel values.

    check_display.py DUMP            the pictures of display_dump
    check_display.py KD_TOOL MAKE_BAR  kd-tool rebar on generated .BAR files
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

WHITE, BLACK = 255, 15  # levels 15 and 0 of the full displays
PIXEL = re.compile(r'^(\d+),(\d+): \((\d+)')


def describe(path):
    return subprocess.run(['identify', '-format', '%m %w %h %z %r', str(path)], check=True,
                          capture_output=True, text=True).stdout.split(None, 4)


def palette_size(path):
    verbose = subprocess.run(['identify', '-verbose', str(path)], check=True, capture_output=True,
                             text=True).stdout
    found = re.search(r'^\s*Colormap entries: (\d+)', verbose, re.M)
    return int(found.group(1)) if found else None


def pixels(path):
    text = subprocess.run(['convert', str(path), 'txt:-'], check=True, capture_output=True,
                          text=True).stdout
    grid = {}
    for line in text.splitlines():
        match = PIXEL.match(line)
        if match:
            grid[int(match.group(1)), int(match.group(2))] = int(match.group(3))
    return grid


failures = []


def expect(name, condition, detail=''):
    if not condition:
        failures.append(f'{name}: {detail}')


def check_format(path, side):
    fmt, width, height, depth, klass = describe(path)
    # A 40-byte info header is what ImageMagick calls BMP3.
    expect(path.name, fmt.startswith('BMP') and (width, height, depth) == (str(side), str(side), '8'),
           f'identify says {fmt} {width}x{height} depth {depth}')
    expect(path.name, klass.startswith('PseudoClass'), f'class {klass}')
    expect(path.name, palette_size(path) == 256, f'{palette_size(path)} palette entries')


def check_picture(path, side, rule):
    check_format(path, side)
    grid = pixels(path)
    expect(path.name, len(grid) == side * side, f'{len(grid)} pixels')
    wrong = [(x, y, v, rule(x, y)) for (x, y), v in grid.items() if v != rule(x, y)]
    expect(path.name, not wrong, f'{len(wrong)} pixels differ, first {wrong[:3]}')


def check_dump(dump):
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder)
        subprocess.run([dump, folder], check=True)
        # Levels (3 y + x) mod 16 as level x 16 + 15, the first row on top.
        check_picture(out / 'image.bmp', 198, lambda x, y: ((3 * y + x) % 16) * 16 + 15)
        # 0xA3: the high nibble 10 first, then 3.
        check_picture(out / 'preview.bmp', 33, lambda x, y: 160 if x % 2 == 0 else 48)
        values = [30, 0, 198] + [0] * 30
        check_picture(out / 'quick-preview.bmp', 33,
                      lambda x, y: 255 if values[x] == 0 or values[x] >= 6 * y else 0)
        # 5000 samples: sample i in column trunc(197 i / 5000); cover 25 is
        # row 50, black below; covers of 100 and more draw nothing.
        check_picture(out / 'quick-5000.bmp', 198, lambda x, y: BLACK if x == 98 and y > 50 else WHITE)
        # Reversed, a bar beyond the length: column 0, cover 30 is row 60.
        check_picture(out / 'quick-reversed.bmp', 198, lambda x, y: BLACK if x == 0 and y > 60 else WHITE)


def check_kd_tool(kd_tool, make_bar):
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder)
        subprocess.run([sys.executable, make_bar, folder], check=True)
        for name in ('image.BAR', 'quick.BAR'):
            stem = out / Path(name).stem
            subprocess.run([kd_tool, 'rebar', str(out / name), '--full', '--bmp', f'{stem}.bmp',
                            '--preview', f'{stem}-preview.bmp', '--xml', f'{stem}.xml'], check=True)
            check_format(Path(f'{stem}.bmp'), 198)
            check_format(Path(f'{stem}-preview.bmp'), 33)
            subprocess.run(['xmllint', '--noout', f'{stem}.xml'], check=True)
        # A file the kernel cannot read fails visibly.
        broken = subprocess.run([kd_tool, 'rebar', str(out / 'short.BAR'), '--bmp', str(out / 'x.bmp')],
                                capture_output=True, text=True)
        expect('short.BAR', broken.returncode == 1 and not (out / 'x.bmp').exists(),
               f'exit {broken.returncode}')


def main():
    if len(sys.argv) == 2:
        check_dump(sys.argv[1])
    elif len(sys.argv) == 3:
        check_kd_tool(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
