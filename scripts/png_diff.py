#!/usr/bin/env python3
"""Pixel difference of two PNG pictures of the same size (8-bit, not interlaced).

Prints, per pair: the pixels that differ, the largest channel difference, and
the pixels that differ by more than a threshold (default 8 of 255), which is
where a change would show rather than anti-aliasing or rounding noise.
usage: png_diff.py BEFORE_DIR AFTER_DIR [threshold]   (pairs by file name)
       png_diff.py BEFORE.png AFTER.png [threshold]
"""
import os
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos, idat, width, height, depth, ctype, interlace = 8, b'', 0, 0, 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    if depth != 8 or interlace != 0 or ctype not in (2, 6, 0, 4):
        raise ValueError(path + ': unsupported PNG kind')
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pr) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def diff(before, after, threshold):
    w1, h1, c1, r1 = read_png(before)
    w2, h2, c2, r2 = read_png(after)
    if (w1, h1, c1) != (w2, h2, c2):
        return None
    differing = large = 0
    worst = 0
    for y in range(h1):
        a, b = r1[y], r2[y]
        if a == b:
            continue
        for x in range(w1):
            pa = a[x * c1:(x + 1) * c1]
            pb = b[x * c1:(x + 1) * c1]
            if pa != pb:
                d = max(abs(p - q) for p, q in zip(pa, pb))
                differing += 1
                worst = max(worst, d)
                if d > threshold:
                    large += 1
    return w1 * h1, differing, worst, large


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    threshold = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    a, b = sys.argv[1], sys.argv[2]
    pairs = [(a, b)] if not os.path.isdir(a) else [
        (os.path.join(a, n), os.path.join(b, n)) for n in sorted(os.listdir(a)) if n.endswith('.png')]
    status = 0
    for x, y in pairs:
        if not os.path.exists(y):
            print(f'{os.path.basename(x)}: missing after')
            status = 1
            continue
        r = diff(x, y, threshold)
        if r is None:
            print(f'{os.path.basename(x)}: size differs')
            status = 1
            continue
        total, differing, worst, large = r
        print(f'{os.path.basename(x)}: {differing} of {total} pixels differ, largest channel difference {worst}, '
              f'{large} above {threshold}')
        if large:
            status = 1
    return status


if __name__ == '__main__':
    sys.exit(main())
