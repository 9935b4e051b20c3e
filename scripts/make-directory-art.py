#!/usr/bin/env python3
"""Writes the directory's pictures of the simulated world into data/properties/: for each home
and garage of the data set its backdrop "{key}.jpg" (1280 by 720) and its card "{key}-card.jpg"
(1104 by 630, the card's shape), and the general backdrop "sky.jpg" (1280 by 720), the keys in
eight lower-case hexadecimal digits. Each picture is a small painted scene at dusk: a sky, a
sun, hills and the property itself (a house, a bungalow, a tower, a cottage on its cliff, a
mill by its wheel, a lock-up or a garage on a pier), placed right of the middle on a backdrop,
since the directory darkens a listing's backdrop on its left, and in the middle of a card.

The script needs nothing but Python's standard library: it draws with anti-aliased shapes and
writes baseline JPEG files itself (4:2:0, quality 88).

Usage: scripts/make-directory-art.py   (run from anywhere; rewrites the files)
"""
import math
import os
import random
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "data", "properties")

# ---- Drawing ----------------------------------------------------------------------------------


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hex_colour(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


class Picture:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.r = [0.0] * (width * height)
        self.g = [0.0] * (width * height)
        self.b = [0.0] * (width * height)

    def put(self, i, colour, alpha):
        if alpha <= 0.0:
            return
        if alpha >= 1.0:
            self.r[i], self.g[i], self.b[i] = colour
            return
        keep = 1.0 - alpha
        self.r[i] = self.r[i] * keep + colour[0] * alpha
        self.g[i] = self.g[i] * keep + colour[1] * alpha
        self.b[i] = self.b[i] * keep + colour[2] * alpha

    def sky(self, top, horizon, horizon_y):
        """A vertical gradient from the top to the horizon, kept below it."""
        for y in range(self.height):
            t = min(1.0, y / max(1.0, horizon_y))
            c = mix(top, horizon, t * t * (3 - 2 * t))
            row = y * self.width
            for x in range(self.width):
                self.r[row + x], self.g[row + x], self.b[row + x] = c

    def disc(self, cx, cy, radius, colour, glow=0.0):
        """A disc with a soft edge of one pixel and a glow around it of `glow` radii."""
        reach = radius * (1.0 + glow) + 1
        for y in range(max(0, int(cy - reach)), min(self.height, int(cy + reach) + 1)):
            for x in range(max(0, int(cx - reach)), min(self.width, int(cx + reach) + 1)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = min(1.0, max(0.0, radius + 0.5 - d))
                if glow > 0 and d > radius:
                    a = max(a, 0.35 * max(0.0, 1.0 - (d - radius) / (radius * glow)) ** 2)
                self.put(y * self.width + x, colour, a)

    def polygon(self, points, colour, alpha=1.0):
        """A convex polygon (points clockwise on screen) with edges anti-aliased by distance."""
        edges = []
        for i in range(len(points)):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % len(points)]
            length = math.hypot(x1 - x0, y1 - y0)
            if length == 0:
                continue
            # Inside lies to the right of each edge (y grows downwards).
            edges.append(((y1 - y0) / length, -(x1 - x0) / length, x0, y0))
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys)) - 1), min(self.height, int(max(ys)) + 2)):
            py = y + 0.5
            for x in range(max(0, int(min(xs)) - 1), min(self.width, int(max(xs)) + 2)):
                px = x + 0.5
                inside = min(-(nx * (px - ex) + ny * (py - ey)) for nx, ny, ex, ey in edges)
                a = min(1.0, max(0.0, inside + 0.5))
                if a > 0:
                    self.put(y * self.width + x, colour, a * alpha)

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour, alpha)

    def shaded_rect(self, x0, y0, x1, y1, top, bottom):
        """A rectangle whose colour runs from top to bottom, its sides anti-aliased."""
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            cover_y = min(y + 1, y1) - max(y, y0)
            c = mix(top, bottom, (y + 0.5 - y0) / max(1.0, y1 - y0))
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                cover_x = min(x + 1, x1) - max(x, x0)
                self.put(y * self.width + x, c, cover_x * cover_y)

    def ridge(self, base, heights, colour):
        """Ground below a line of heights above `base`, one per column, its edge smoothed."""
        for x in range(self.width):
            top = base - heights(x)
            for y in range(max(0, int(top)), self.height):
                self.put(y * self.width + x, colour, min(1.0, y + 1 - top))

    def stars(self, rng, count, limit_y, colour):
        for _ in range(count):
            x = rng.uniform(0, self.width)
            y = rng.uniform(0, limit_y)
            self.disc(x, y, rng.uniform(0.6, 1.4), colour)


# ---- The properties ---------------------------------------------------------------------------

WINDOW = hex_colour(0xFFD28C)
WINDOW_DIM = hex_colour(0xE0A26A)


def windows(pic, x0, y0, columns, rows, w, h, gap_x, gap_y, rng, lit=0.75):
    for row in range(rows):
        for column in range(columns):
            x = x0 + column * (w + gap_x)
            y = y0 + row * (h + gap_y)
            colour = WINDOW if rng.random() < lit else WINDOW_DIM
            pic.rect(x, y, x + w, y + h, colour)


def house(pic, cx, ground, size, wall, roof, rng, wide=1.0, storeys=2):
    """A gabled house standing on the ground, `size` the height of its walls."""
    w = size * 1.3 * wide
    x0, x1 = cx - w / 2, cx + w / 2
    top = ground - size
    pic.shaded_rect(x0, top, x1, ground, mix(wall, (255, 255, 255), 0.08), mix(wall, (0, 0, 0), 0.2))
    pic.polygon([(x0 - size * 0.08, top + 1), (cx, top - size * 0.55 * min(1.0, wide)),
                 (x1 + size * 0.08, top + 1)], roof)
    pic.rect(x1 - w * 0.22, top - size * 0.45, x1 - w * 0.12, top - size * 0.12, roof)
    door_w = size * 0.16
    pic.rect(cx - door_w / 2, ground - size * 0.36, cx + door_w / 2, ground, mix(roof, (0, 0, 0), 0.3))
    win = size * 0.17
    rows = storeys
    per_row = max(2, int(wide * 2))
    span = (w - size * 0.3) / per_row
    for row in range(rows):
        y = top + size * (0.16 + row * 0.42)
        for column in range(per_row):
            x = x0 + size * 0.15 + span * (column + 0.5) - win / 2
            if row == rows - 1 and abs(x + win / 2 - cx) < door_w:
                continue
            pic.rect(x, y, x + win, y + win * 1.15, WINDOW if rng.random() < 0.8 else WINDOW_DIM)


def tower(pic, cx, ground, height, wall, rng):
    w = height * 0.32
    x0, x1 = cx - w / 2, cx + w / 2
    top = ground - height
    pic.shaded_rect(x0, top, x1, ground, mix(wall, (255, 255, 255), 0.1), mix(wall, (0, 0, 0), 0.25))
    pic.rect(x0 - w * 0.04, top - height * 0.02, x1 + w * 0.04, top + height * 0.01, mix(wall, (0, 0, 0), 0.3))
    cols, rows = 5, 16
    ww = w / (cols * 1.7)
    wh = height / (rows * 1.9)
    windows(pic, x0 + ww * 0.6, top + wh * 1.5, cols, rows, ww, wh, ww * 0.7, wh * 0.9, rng, 0.55)


def lock_up(pic, cx, ground, size, wall, door, doors=1):
    w = size * (1.2 + 0.9 * (doors - 1))
    x0, x1 = cx - w / 2, cx + w / 2
    top = ground - size
    pic.shaded_rect(x0, top, x1, ground, mix(wall, (255, 255, 255), 0.05), mix(wall, (0, 0, 0), 0.2))
    pic.rect(x0 - size * 0.05, top - size * 0.08, x1 + size * 0.05, top + size * 0.02, mix(wall, (0, 0, 0), 0.35))
    slot = w / doors
    for i in range(doors):
        d0 = x0 + slot * i + slot * 0.14
        d1 = x0 + slot * (i + 1) - slot * 0.14
        pic.shaded_rect(d0, top + size * 0.28, d1, ground, door, mix(door, (0, 0, 0), 0.35))
        for k in range(6):
            y = top + size * 0.28 + (size * 0.72) * k / 6
            pic.rect(d0, y, d1, y + max(1.0, size * 0.012), mix(door, (0, 0, 0), 0.45))
    pic.disc(x1 - size * 0.12, top + size * 0.14, size * 0.05, WINDOW, 1.5)


def mill_wheel(pic, cx, cy, radius, colour):
    pic.disc(cx, cy, radius, colour)
    pic.disc(cx, cy, radius * 0.82, mix(colour, (0, 0, 0), 0.45))
    for k in range(8):
        a = k * math.pi / 4
        dx, dy = math.cos(a), math.sin(a)
        nx, ny = -dy * radius * 0.05, dx * radius * 0.05
        ends = [(cx + nx, cy + ny), (cx + dx * radius * 0.85 + nx, cy + dy * radius * 0.85 + ny),
                (cx + dx * radius * 0.85 - nx, cy + dy * radius * 0.85 - ny), (cx - nx, cy - ny)]
        # Clockwise on screen for the polygon's edges.
        if (ends[1][0] - ends[0][0]) * (ends[2][1] - ends[0][1]) - (ends[1][1] - ends[0][1]) * (ends[2][0] - ends[0][0]) < 0:
            ends.reverse()
        pic.polygon(ends, colour)
    pic.disc(cx, cy, radius * 0.14, colour)


def water(pic, top, colour, rng):
    for y in range(int(top), pic.height):
        t = (y - top) / max(1.0, pic.height - top)
        c = mix(colour, mix(colour, (0, 0, 0), 0.5), t)
        row = y * pic.width
        for x in range(pic.width):
            pic.r[row + x], pic.g[row + x], pic.b[row + x] = c
    for _ in range(int(pic.width * 0.12)):
        x = rng.uniform(0, pic.width)
        y = rng.uniform(top + 4, pic.height)
        length = rng.uniform(8, 40) * (0.4 + (y - top) / (pic.height - top))
        pic.rect(x, y, x + length, y + 1.2, mix(colour, (255, 230, 200), 0.25), 0.6)


# Each scene: the dusk palette and the property drawn in it. `focus` is where the property's
# centre stands across the picture (0 to 1).
PALETTES = [
    # sky top, horizon, sun, far hills, near hills, ground
    (0x2B1B3D, 0xF29E7C, 0xFFD9A0, 0x7A4A6B, 0x4E2F4F, 0x2E1F33),
    (0x1E2346, 0xE88A6A, 0xFFE0B0, 0x5F4A75, 0x3D3157, 0x241D36),
    (0x34203F, 0xF7B27A, 0xFFF0C8, 0x8A5868, 0x5A3A52, 0x33233A),
    (0x1B2A44, 0xD9837A, 0xFFD0A8, 0x58506E, 0x3A3552, 0x202036),
]


def scene(width, height, key, kind, focus, seed, general=False):
    rng = random.Random(seed)
    pal = [hex_colour(c) for c in PALETTES[seed % len(PALETTES)]]
    sky_top, horizon, sun, far, near, ground_colour = pal
    pic = Picture(width, height)
    horizon_y = height * 0.7
    pic.sky(sky_top, horizon, horizon_y)
    pic.stars(rng, int(width * 0.04), height * 0.3, mix(sky_top, (255, 255, 255), 0.6))
    sun_x = width * (0.25 + 0.5 * rng.random()) if not general else width * 0.62
    pic.disc(sun_x, height * 0.47, height * 0.085, sun, 2.2)
    phase = rng.uniform(0, 6.3)
    pic.ridge(height * 0.66, lambda x: height * (0.07 + 0.035 * math.sin(x / width * 7 + phase) + 0.02 * math.sin(x / width * 19 + phase * 2)), far)
    ground = height * 0.86
    scale = height / 720.0
    cx = width * focus
    if kind == "pier":
        water(pic, height * 0.74, mix(horizon, near, 0.6), rng)
        pic.rect(cx - 330 * scale, height * 0.74 - 6 * scale, cx + 330 * scale, height * 0.74 + 10 * scale, mix(ground_colour, (90, 60, 50), 0.5))
        for k in range(9):
            px = cx - 320 * scale + k * 80 * scale
            pic.rect(px, height * 0.74, px + 10 * scale, height * 0.95, mix(ground_colour, (0, 0, 0), 0.3))
        lock_up(pic, cx, height * 0.74 - 6 * scale, 190 * scale, hex_colour(0x6E5A7A), hex_colour(0xC0B0A0), 2)
        return pic
    if kind == "cliff":
        water(pic, height * 0.8, mix(horizon, near, 0.55), rng)
        pic.polygon([(cx - 520 * scale, height * 1.0), (cx - 400 * scale, height * 0.68),
                     (cx - 220 * scale, height * 0.615), (cx + 180 * scale, height * 0.6),
                     (cx + 280 * scale, height * 0.68), (cx + 320 * scale, height * 1.0)], near)
        # A grassy rim along the top, one band per stretch of the edge.
        rim = [(cx - 400 * scale, height * 0.68), (cx - 220 * scale, height * 0.615),
               (cx + 180 * scale, height * 0.6), (cx + 280 * scale, height * 0.68)]
        for (x0, y0), (x1, y1) in zip(rim, rim[1:]):
            pic.polygon([(x0, y0), (x1, y1), (x1, y1 + 9 * scale), (x0, y0 + 9 * scale)],
                        mix(near, (150, 170, 120), 0.35))
        house(pic, cx - 40 * scale, height * 0.62, 150 * scale, hex_colour(0xD9C3A5), hex_colour(0x5B3345), rng, wide=1.1, storeys=1)
        return pic
    pic.ridge(ground, lambda x: height * (0.05 + 0.02 * math.sin(x / width * 5 + phase * 3)), near)
    pic.rect(0, ground, width, height, ground_colour)
    if general:
        for k, (fx, size, wall) in enumerate([(0.18, 120, 0xAC536B), (0.36, 170, 0x8E6C8A), (0.55, 140, 0xC98C6B),
                                              (0.74, 190, 0x6F5680), (0.9, 130, 0xB3707A)]):
            house(pic, width * fx, ground + 4 * scale, size * scale, hex_colour(wall), hex_colour(0x3A2238), rng, wide=1.0 + 0.2 * (k % 2))
        return pic
    if kind == "tower":
        tower(pic, cx, ground + 4 * scale, 520 * scale, hex_colour(0x8D7FA3), rng)
        house(pic, cx - 230 * scale, ground + 4 * scale, 110 * scale, hex_colour(0x6E5470), hex_colour(0x3A2238), rng, storeys=1)
        house(pic, cx + 240 * scale, ground + 4 * scale, 120 * scale, hex_colour(0x7E5C6E), hex_colour(0x3A2238), rng, storeys=1)
    elif kind == "bungalow":
        house(pic, cx, ground + 4 * scale, 150 * scale, hex_colour(0xE2B88F), hex_colour(0x5A2F43), rng, wide=1.9, storeys=1)
    elif kind == "mill":
        mill_wheel(pic, cx + 165 * scale, ground - 40 * scale, 110 * scale, hex_colour(0x6B4A3A))
        house(pic, cx - 40 * scale, ground + 4 * scale, 230 * scale, hex_colour(0xC7A27E), hex_colour(0x4A2A3A), rng, wide=0.9, storeys=2)
    elif kind == "lockup":
        lock_up(pic, cx, ground + 4 * scale, 190 * scale, hex_colour(0x7C6A8A), hex_colour(0xB9A58F), 3)
    else:
        house(pic, cx, ground + 4 * scale, 210 * scale, hex_colour(0xD4937A), hex_colour(0x4A2638), rng, wide=1.2)
    return pic


# ---- Baseline JPEG --------------------------------------------------------------------------

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27,
          20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
          58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57,
          69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64,
          81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
            99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32
# The standard Huffman tables: code counts by length, then the symbols.
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25"
    "262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a83"
    "8485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3"
    "d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718"
    "191a262728292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a"
    "82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9ca"
    "d2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))


def scaled_table(table, quality):
    s = 5000 / quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * s + 50) // 100)) for q in table]


def huffman_codes(spec):
    counts, symbols = spec
    codes = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


COS = [[(math.sqrt(0.5) if u == 0 else 1.0) * 0.5 * math.cos((2 * x + 1) * u * math.pi / 16)
        for x in range(8)] for u in range(8)]


def dct(block):
    rows = [[sum(c[x] * row[x] for x in range(8)) for c in COS] for row in block]
    return [[sum(COS[v][y] * rows[y][u] for y in range(8)) for u in range(8)] for v in range(8)]


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.bits = 0
        self.count = 0

    def write(self, code, length):
        self.bits = (self.bits << length) | code
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.bits >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
        self.bits &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.write((1 << (8 - self.count)) - 1, 8 - self.count)


def magnitude(value):
    size = abs(value).bit_length()
    bits = value if value >= 0 else value + (1 << size) - 1
    return size, bits


def encode_block(writer, block, table, previous_dc, dc_codes, ac_codes):
    coefficients = dct(block)
    flat = [coefficients[i // 8][i % 8] for i in range(64)]
    q = [int(round(flat[ZIGZAG[i]] / table[ZIGZAG[i]])) for i in range(64)]
    diff = q[0] - previous_dc
    size, bits = magnitude(diff)
    writer.write(*dc_codes[size])
    if size:
        writer.write(bits, size)
    run = 0
    for i in range(1, 64):
        if q[i] == 0:
            run += 1
            continue
        while run > 15:
            writer.write(*ac_codes[0xF0])
            run -= 16
        size, bits = magnitude(q[i])
        writer.write(*ac_codes[(run << 4) | size])
        writer.write(bits, size)
        run = 0
    if run:
        writer.write(*ac_codes[0x00])
    return q[0]


def write_jpeg(path, pic, quality=88):
    w, h = pic.width, pic.height
    ys, cbs, crs = [], [], []
    for i in range(w * h):
        r, g, b = pic.r[i], pic.g[i], pic.b[i]
        ys.append(0.299 * r + 0.587 * g + 0.114 * b - 128)
        cbs.append(-0.168736 * r - 0.331264 * g + 0.5 * b)
        crs.append(0.5 * r - 0.418688 * g - 0.081312 * b)

    def sample(plane, x, y):
        return plane[min(h - 1, y) * w + min(w - 1, x)]

    def chroma(plane, x, y):
        return 0.25 * (sample(plane, 2 * x, 2 * y) + sample(plane, 2 * x + 1, 2 * y) +
                       sample(plane, 2 * x, 2 * y + 1) + sample(plane, 2 * x + 1, 2 * y + 1))

    lq, cq = scaled_table(LUMA_Q, quality), scaled_table(CHROMA_Q, quality)
    dc_l, ac_l = huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)
    dc_c, ac_c = huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA)
    writer = BitWriter()
    dc = [0, 0, 0]
    for my in range((h + 15) // 16):
        for mx in range((w + 15) // 16):
            for by, bx in ((0, 0), (0, 1), (1, 0), (1, 1)):
                x0, y0 = mx * 16 + bx * 8, my * 16 + by * 8
                block = [[sample(ys, x0 + x, y0 + y) for x in range(8)] for y in range(8)]
                dc[0] = encode_block(writer, block, lq, dc[0], dc_l, ac_l)
            for k, plane in ((1, cbs), (2, crs)):
                block = [[chroma(plane, mx * 8 + x, my * 8 + y) for x in range(8)] for y in range(8)]
                dc[k] = encode_block(writer, block, cq, dc[k], dc_c, ac_c)
    writer.flush()

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    def dht(table_class, table_id, spec):
        counts, symbols = spec
        return segment(0xC4, bytes([(table_class << 4) | table_id]) + bytes(counts) + bytes(symbols))

    data = bytearray(b"\xFF\xD8")
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, bytes([0]) + bytes(lq[ZIGZAG[i]] for i in range(64)))
    data += segment(0xDB, bytes([1]) + bytes(cq[ZIGZAG[i]] for i in range(64)))
    data += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]))
    data += dht(0, 0, DC_LUMA) + dht(1, 0, AC_LUMA) + dht(0, 1, DC_CHROMA) + dht(1, 1, AC_CHROMA)
    data += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    data += writer.out + b"\xFF\xD9"
    with open(path, "wb") as f:
        f.write(data)


# ---- The files --------------------------------------------------------------------------------

# The homes and garages of data/listings.tsv, data/safehouses.tsv and data/packs/e001.tsv.
PROPERTIES = [
    (0x1A2B0001, "house"),     # 14 Larkspur Rise
    (0x1A2B0002, "bungalow"),  # Dunmore Lane Bungalow
    (0x1A2B0006, "tower"),     # Apartment 5C, Marlow Tower
    (0x1A2B0003, "lockup"),    # Ridgeview Lock-Up
    (0x1A2B0004, "pier"),      # Pier Nine Garage
    (0xE0010001, "cliff"),     # Cliffside Cottage
    (0xE0010002, "mill"),      # Old Mill House
]


def main():
    os.makedirs(OUT, exist_ok=True)
    write_jpeg(os.path.join(OUT, "sky.jpg"), scene(1280, 720, 0, "town", 0.5, 7, general=True))
    for index, (key, kind) in enumerate(PROPERTIES):
        seed = index * 3 + 1
        write_jpeg(os.path.join(OUT, f"{key:08x}.jpg"), scene(1280, 720, key, kind, 0.68, seed))
        write_jpeg(os.path.join(OUT, f"{key:08x}-card.jpg"), scene(1104, 630, key, kind, 0.5, seed))
        print(f"{key:08x}")


if __name__ == "__main__":
    main()
