#!/usr/bin/env python3
"""Writes the for-sale sign's artwork that the library carries: its mesh in two levels of detail
(src/props/art/sign_mesh.bin) and its three textures (src/props/art/mw_sale.png, the colour map,
2048 pixels square; mw_bump.png, the normal map, 1024; mw_spec.png, the specular map, 512; all
8-bit RGB). The build embeds the four files as they are.

The sign: a white post with a round coral finial and a collar at its foot, an arm with a brace,
and a two-sided board that hangs from the arm on two short chains with hooks. The board's face
is cream in an ink frame with a coral band that reads FOR SALE and the name MARROWICK below it.

The mesh file: the near level of detail, then the far one, each a 16-bit vertex count, a 16-bit
index count, the vertices (position x y z, normal x y z, texture u v: eight 32-bit floats) and
the indices (16-bit, three per triangle), little-endian. x runs to the right, y up, z out of the
board's front; the post stands at x = -0.037. The near mesh has 2,621 vertices and 2,024
triangles, the far one 294 vertices and 168 triangles.

Usage: scripts/make-sign-art.py   (run from anywhere; rewrites the files)
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ART = os.path.join(ROOT, "src", "props", "art")

# ---- The palette -------------------------------------------------------------------------------

INK = (0x21, 0x16, 0x29)
CREAM = (0xFF, 0xF2, 0xD8)
ACCENT = (0xFF, 0x78, 0x82)
MINT = (0x84, 0xE5, 0xC5)
PAINT = (0xF4, 0xEE, 0xE4)
GRAIN = (0xE6, 0xDE, 0xD2)
METAL = (0x4A, 0x40, 0x52)

# Where each material lies in the textures, as rows of texture v (0 at the top).
V_FACE = (0.0, 0.65)
V_PAINT = (0.665, 0.795)
V_METAL = (0.83, 0.91)
V_FINIAL = (0.94, 0.99)

# ---- The mesh ----------------------------------------------------------------------------------


class Mesh:
    def __init__(self):
        self.vertices = []
        self.triangles = []

    def vertex(self, p, n, uv):
        self.vertices.append((p, n, uv))
        return len(self.vertices) - 1

    def quad(self, a, b, c, d):
        self.triangles.append((a, b, c))
        self.triangles.append((a, c, d))

    def blob(self):
        out = struct.pack("<HH", len(self.vertices), 3 * len(self.triangles))
        for p, n, uv in self.vertices:
            out += struct.pack("<8f", *p, *n, *uv)
        for t in self.triangles:
            out += struct.pack("<3H", *t)
        return out


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / length, v[1] / length, v[2] / length)


def lerp(a, b, t):
    return a + (b - a) * t


def flat_quad(mesh, corners, uvs):
    """One face of four corners (counter-clockwise seen from outside) with its own normal."""
    n = unit(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])))
    ids = [mesh.vertex(p, n, uv) for p, uv in zip(corners, uvs)]
    mesh.quad(*ids)


def ring_point(cx, cz, radius, angle, y):
    return (cx + radius * math.cos(angle), y, cz + radius * math.sin(angle))


def faceted_band(mesh, cx, cz, sides, r0, y0, r1, y1, v_range, u_from=0.05, u_to=0.95):
    """A band of a faceted lathe from (r0, y0) up to (r1, y1): every side its own face."""
    for s in range(sides):
        a0 = 2 * math.pi * s / sides
        a1 = 2 * math.pi * (s + 1) / sides
        u0 = lerp(u_from, u_to, s / sides)
        u1 = lerp(u_from, u_to, (s + 1) / sides)
        corners = [
            ring_point(cx, cz, r0, a0, y0),
            ring_point(cx, cz, r1, a0, y1),
            ring_point(cx, cz, r1, a1, y1),
            ring_point(cx, cz, r0, a1, y0),
        ]
        uvs = [(u0, v_range[1]), (u0, v_range[0]), (u1, v_range[0]), (u1, v_range[1])]
        flat_quad(mesh, corners, uvs)


def faceted_lathe(mesh, cx, cz, sides, profile, v_range):
    span = profile[-1][1] - profile[0][1]
    for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
        v0 = lerp(v_range[1], v_range[0], (y0 - profile[0][1]) / span)
        v1 = lerp(v_range[1], v_range[0], (y1 - profile[0][1]) / span)
        faceted_band(mesh, cx, cz, sides, r0, y0, r1, y1, (v1, v0))


def cap_fan(mesh, cx, cz, sides, radius, y, v_range):
    """A flat disc facing up: its centre and a ring, no seam."""
    n = (0.0, 1.0, 0.0)
    centre = mesh.vertex((cx, y, cz), n, (0.5, sum(v_range) / 2))
    ring = []
    for s in range(sides):
        a = 2 * math.pi * s / sides
        ring.append(mesh.vertex(ring_point(cx, cz, radius, a, y), n,
                                (0.5 + 0.4 * math.cos(a), lerp(*v_range, 0.5 + 0.4 * math.sin(a)))))
    for s in range(sides):
        mesh.triangles.append((centre, ring[(s + 1) % sides], ring[s]))


def annulus(mesh, cx, cz, sides, inner, outer, y, v_range):
    """A flat ring facing up, smooth, with a seam."""
    n = (0.0, 1.0, 0.0)
    rows = []
    for radius, v in ((inner, v_range[0]), (outer, v_range[1])):
        rows.append([mesh.vertex(ring_point(cx, cz, radius, 2 * math.pi * s / sides, y), n,
                                 (s / sides, v)) for s in range(sides + 1)])
    for s in range(sides):
        mesh.quad(rows[0][s], rows[0][s + 1], rows[1][s + 1], rows[1][s])


def box(mesh, lo, hi, segments, v_range):
    """An axis-aligned box whose four long faces run along x in `segments` pieces."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    # The four long faces, each a strip of its own normal: front, top, back, bottom.
    faces = [
        ((0, 0, 1), lambda x, t: (x, lerp(y0, y1, t), z1)),
        ((0, 1, 0), lambda x, t: (x, y1, lerp(z1, z0, t))),
        ((0, 0, -1), lambda x, t: (x, lerp(y1, y0, t), z0)),
        ((0, -1, 0), lambda x, t: (x, y0, lerp(z0, z1, t))),
    ]
    for n, at in faces:
        rows = []
        for t in (0.0, 1.0):
            rows.append([mesh.vertex(at(lerp(x0, x1, i / segments), t), n,
                                     (lerp(0.05, 0.95, i / segments),
                                      lerp(v_range[1], v_range[0], t)))
                         for i in range(segments + 1)])
        for i in range(segments):
            mesh.quad(rows[0][i], rows[0][i + 1], rows[1][i + 1], rows[1][i])
    u = [(0.1, v_range[1]), (0.1, v_range[0]), (0.2, v_range[0]), (0.2, v_range[1])]
    flat_quad(mesh, [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)], u)
    flat_quad(mesh, [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], u)


def oriented_box(mesh, start, end, width, depth, v_range):
    """A box from one point to another (in the x-y plane), flat-shaded: 24 vertices."""
    axis = unit(sub(end, start))
    side = (-axis[1], axis[0], 0.0)
    hw, hd = width / 2, depth / 2

    def corner(base, s, d):
        return (base[0] + side[0] * s * hw, base[1] + side[1] * s * hw, base[2] + d * hd)

    c = {}
    for name, base in (("a", start), ("b", end)):
        for s in (-1, 1):
            for d in (-1, 1):
                c[(name, s, d)] = corner(base, s, d)
    u = [(0.1, v_range[1]), (0.9, v_range[1]), (0.9, v_range[0]), (0.1, v_range[0])]
    faces = [
        [c[("a", -1, 1)], c[("a", 1, 1)], c[("b", 1, 1)], c[("b", -1, 1)]],
        [c[("a", 1, -1)], c[("a", -1, -1)], c[("b", -1, -1)], c[("b", 1, -1)]],
        [c[("a", 1, 1)], c[("a", 1, -1)], c[("b", 1, -1)], c[("b", 1, 1)]],
        [c[("a", -1, -1)], c[("a", -1, 1)], c[("b", -1, 1)], c[("b", -1, -1)]],
        [c[("a", -1, -1)], c[("a", 1, -1)], c[("a", 1, 1)], c[("a", -1, 1)]],
        [c[("b", -1, 1)], c[("b", 1, 1)], c[("b", 1, -1)], c[("b", -1, -1)]],
    ]
    for face in faces:
        flat_quad(mesh, face, u)


def tube(mesh, path, radius, sides, v_range):
    """A smooth tube along a path of points in the x-y plane, with a seam."""
    rows = []
    for i, p in enumerate(path):
        before = path[max(i - 1, 0)]
        after = path[min(i + 1, len(path) - 1)]
        t = unit(sub(after, before))
        side = (-t[1], t[0], 0.0)
        row = []
        for s in range(sides + 1):
            a = 2 * math.pi * s / sides
            n = (side[0] * math.cos(a), side[1] * math.cos(a), math.sin(a))
            row.append(mesh.vertex((p[0] + radius * n[0], p[1] + radius * n[1],
                                    p[2] + radius * n[2]), n,
                                   (s / sides, lerp(v_range[0], v_range[1], i / (len(path) - 1)))))
        rows.append(row)
    for i in range(len(path) - 1):
        for s in range(sides):
            mesh.quad(rows[i][s], rows[i + 1][s], rows[i + 1][s + 1], rows[i][s + 1])


def board_face(mesh, x0, x1, y0, y1, z, front, gx, gy):
    """The board's face as a smooth grid; the back's texture is mirrored so that it reads."""
    n = (0.0, 0.0, 1.0 if front else -1.0)
    ids = []
    for j in range(gy + 1):
        row = []
        for i in range(gx + 1):
            u = i / gx
            x = lerp(x0, x1, u) if front else lerp(x1, x0, u)
            y = lerp(y1, y0, j / gy)
            row.append(mesh.vertex((x, y, z), n, (u, lerp(V_FACE[0], V_FACE[1], j / gy))))
        ids.append(row)
    for j in range(gy):
        for i in range(gx):
            mesh.quad(ids[j + 1][i], ids[j + 1][i + 1], ids[j][i + 1], ids[j][i])


def board_edges(mesh, x0, x1, y0, y1, z0, z1, gx, gy):
    """The board's four edges, each a strip with its own normal, in the frame's ink."""
    edges = [
        ((0, 1, 0), gx, lambda t, d: (lerp(x0, x1, t), y1, lerp(z1, z0, d))),
        ((0, -1, 0), gx, lambda t, d: (lerp(x1, x0, t), y0, lerp(z1, z0, d))),
        ((-1, 0, 0), gy, lambda t, d: (x0, lerp(y0, y1, t), lerp(z1, z0, d))),
        ((1, 0, 0), gy, lambda t, d: (x1, lerp(y1, y0, t), lerp(z1, z0, d))),
    ]
    for n, segments, at in edges:
        rows = [[mesh.vertex(at(i / segments, d), n, (lerp(0.1, 0.9, i / segments),
                                                        lerp(V_METAL[0], V_METAL[1], d)))
                 for i in range(segments + 1)] for d in (0.0, 1.0)]
        for i in range(segments):
            mesh.quad(rows[0][i], rows[1][i], rows[1][i + 1], rows[0][i + 1])


# The sign's measures (metres).
POST_X, POST_Z = -0.037, 0.0
BOARD = (0.12, 1.18, 0.66, 1.30, 0.016)  # x0, x1, y0, y1, half the depth
ARM = ((0.0, 1.50, -0.035), (1.26, 1.575, 0.035))
FINIAL = [(0.05, 1.62), (0.066, 1.645), (0.073, 1.675), (0.068, 1.705), (0.052, 1.73),
          (0.03, 1.75)]
HANG_X = (0.26, 1.04)


def chain(mesh, x, top, bottom, links):
    """Links of a chain, each a small flat-shaded box, turned a quarter in turn."""
    step = (top - bottom) / links
    for i in range(links):
        y1 = top - i * step
        y0 = y1 - step * 1.15
        w, d = (0.014, 0.005) if i % 2 == 0 else (0.005, 0.014)
        oriented_box(mesh, (x, y1, 0.0), (x, y0, 0.0), w, d, V_METAL)


def hook(mesh, x, top, bottom, rings):
    """The hook from a chain's last link into the board's top edge: a bent tube."""
    path = []
    for i in range(rings + 1):
        a = math.pi * i / rings
        path.append((x + 0.012 * math.sin(a), lerp(top, bottom, i / rings), 0.0))
    tube(mesh, path, 0.0045, 12, V_METAL)


def near_mesh():
    mesh = Mesh()
    # The post: twelve faces in 24 bands, then its collar and its finial.
    bands = 24
    for b in range(bands):
        y0 = lerp(-0.15, 1.62, b / bands)
        y1 = lerp(-0.15, 1.62, (b + 1) / bands)
        v = lerp(V_PAINT[1], V_PAINT[0], b / bands), lerp(V_PAINT[1], V_PAINT[0], (b + 1) / bands)
        faceted_band(mesh, POST_X, POST_Z, 12, 0.05, y0, 0.05, y1, (v[1], v[0]))
    faceted_band(mesh, POST_X, POST_Z, 12, 0.062, -0.02, 0.062, 0.06, V_PAINT)
    annulus(mesh, POST_X, POST_Z, 12, 0.05, 0.062, 0.06, V_PAINT)
    faceted_lathe(mesh, POST_X, POST_Z, 12, FINIAL, V_FINIAL)
    cap_fan(mesh, POST_X, POST_Z, 12, FINIAL[-1][0], FINIAL[-1][1], V_FINIAL)
    # The arm and its brace.
    box(mesh, ARM[0], ARM[1], 9, V_PAINT)
    oriented_box(mesh, (0.0, 1.22, 0.0), (0.32, 1.50, 0.0), 0.04, 0.05, V_PAINT)
    # The chains and hooks.
    for x in HANG_X:
        chain(mesh, x, ARM[0][1], BOARD[3] + 0.05, 8)
        hook(mesh, x, BOARD[3] + 0.05, BOARD[3] - 0.004, 3)
    # The board.
    x0, x1, y0, y1, h = BOARD
    board_face(mesh, x0, x1, y0, y1, h, True, 17, 10)
    board_face(mesh, x0, x1, y0, y1, -h, False, 18, 11)
    board_edges(mesh, x0, x1, y0, y1, -h, h, 17, 10)
    return mesh


def far_mesh():
    mesh = Mesh()
    for b in range(3):
        y0 = lerp(-0.15, 1.62, b / 3)
        y1 = lerp(-0.15, 1.62, (b + 1) / 3)
        faceted_band(mesh, POST_X, POST_Z, 6, 0.05, y0, 0.05, y1, V_PAINT)
    finial = [FINIAL[0], FINIAL[2], FINIAL[-1]]
    faceted_lathe(mesh, POST_X, POST_Z, 8, finial, V_FINIAL)
    cap_fan(mesh, POST_X, POST_Z, 8, finial[-1][0], finial[-1][1], V_FINIAL)
    box(mesh, ARM[0], ARM[1], 1, V_PAINT)
    oriented_box(mesh, (0.0, 1.22, 0.0), (0.32, 1.50, 0.0), 0.04, 0.05, V_PAINT)
    for x in HANG_X:
        oriented_box(mesh, (x, ARM[0][1], 0.0), (x, BOARD[3] - 0.004, 0.0), 0.008, 0.008,
                     V_METAL)
    x0, x1, y0, y1, h = BOARD
    board_face(mesh, x0, x1, y0, y1, h, True, 4, 2)
    board_face(mesh, x0, x1, y0, y1, -h, False, 2, 1)
    board_edges(mesh, x0, x1, y0, y1, -h, h, 4, 2)
    return mesh


# ---- The textures ------------------------------------------------------------------------------

# Block letters on a grid of 5 by 7 cells, a row of five characters each.
GLYPHS = {
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "C": [".####", "#....", "#....", "#....", "#....", "#....", ".####"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    " ": ["....."] * 7,
}


class Picture:
    """Rows of RGB bytes, painted with rectangles and rows of spans."""

    def __init__(self, side, colour):
        self.side = side
        self.rows = [bytearray(bytes(colour) * side) for _ in range(side)]

    def rect(self, x0, y0, x1, y1, colour):
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.side, int(x1)), min(self.side, int(y1))
        if x1 <= x0:
            return
        span = bytes(colour) * (x1 - x0)
        for y in range(y0, y1):
            self.rows[y][3 * x0:3 * x1] = span

    def text(self, x, y, block, words, colour):
        for ch in words:
            for row, line in enumerate(GLYPHS[ch]):
                for col, cell in enumerate(line):
                    if cell == "#":
                        self.rect(x + col * block, y + row * block, x + (col + 1) * block,
                                  y + (row + 1) * block, colour)
            x += 6 * block

    def roof(self, cx, top, half, height, colour):
        """A house's roof: a triangle drawn row by row."""
        for dy in range(int(height)):
            w = half * (dy + 1) / height
            self.rect(cx - w, top + dy, cx + w, top + dy + 1, colour)

    def png(self):
        raw = b"".join(b"\x00" + bytes(row) for row in self.rows)
        chunks = b""
        header = struct.pack(">IIBBBBB", self.side, self.side, 8, 2, 0, 0, 0)
        for kind, data in ((b"IHDR", header), (b"IDAT", zlib.compress(raw, 9)), (b"IEND", b"")):
            chunks += struct.pack(">I", len(data)) + kind + data
            chunks += struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return b"\x89PNG\r\n\x1a\n" + chunks


def text_width(words, block):
    return len(words) * 6 * block - block


def paint_face(picture, s, material):
    """The board's face and the other materials at the scale s (pixels per 2048th); `material`
    gives each part its colour: a function of the part's name."""
    side = picture.side
    face_bottom = V_FACE[1] * side
    # The frame, the cream field, the coral band with FOR SALE, the name with a roof over it.
    picture.rect(0, 0, side, face_bottom, material("frame"))
    picture.rect(48 * s, 48 * s, side - 48 * s, face_bottom - 48 * s, material("field"))
    picture.rect(60 * s, 60 * s, side - 60 * s, 72 * s, material("line"))
    picture.rect(96 * s, 110 * s, side - 96 * s, 470 * s, material("band"))
    block = 36 * s
    picture.text((side - text_width("FOR SALE", block)) / 2, 164 * s, block, "FOR SALE",
                 material("letters"))
    # A house: its roof, its walls and its door.
    picture.roof(side / 2, 540 * s, 200 * s, 110 * s, material("house"))
    picture.rect(side / 2 - 150 * s, 650 * s, side / 2 + 150 * s, 790 * s, material("house"))
    picture.rect(side / 2 - 30 * s, 700 * s, side / 2 + 30 * s, 790 * s, material("door"))
    block = 22 * s
    name_x = (side - text_width("MARROWICK", block)) / 2
    picture.text(name_x, 850 * s, block, "MARROWICK", material("name"))
    picture.rect(name_x, 1060 * s, side - name_x, 1100 * s, material("bar"))
    # The post's paint with its grain, the metal and the finial.
    picture.rect(0, V_PAINT[0] * side, side, V_PAINT[1] * side, material("paint"))
    y = V_PAINT[0] * side
    step = 0
    while y < V_PAINT[1] * side:
        picture.rect(0, y, side, y + max(1, 3 * s), material("grain"))
        step += 1
        y += (17 + (step * 7) % 11) * s
    picture.rect(0, V_METAL[0] * side - 8 * s, side, V_METAL[1] * side + 8 * s,
                 material("metal"))
    picture.rect(0, V_FINIAL[0] * side - 8 * s, side, side, material("finial"))


def colour_map():
    colours = {"frame": INK, "field": CREAM, "line": ACCENT, "band": ACCENT, "letters": CREAM,
               "house": INK, "door": ACCENT, "name": INK, "bar": MINT, "paint": PAINT,
               "grain": GRAIN, "metal": METAL, "finial": ACCENT}
    picture = Picture(2048, INK)
    paint_face(picture, 1, lambda part: colours[part])
    return picture


def height_map(side):
    """Heights 0 to 255 in the red byte: raised frame, band and letters."""
    heights = {"frame": 160, "field": 60, "line": 100, "band": 110, "letters": 200, "house": 90,
               "door": 70, "name": 90, "bar": 80, "paint": 120, "grain": 100, "metal": 140,
               "finial": 140}
    picture = Picture(side, (120, 0, 0))
    paint_face(picture, side / 2048, lambda part: (heights[part], 0, 0))
    return picture


def normal_map():
    side = 1024
    heights = height_map(side)
    h = [row[0::3] for row in heights.rows]
    picture = Picture(side, (128, 128, 255))
    strength = 4.0 / 255
    for y in range(side):
        up = h[max(y - 1, 0)]
        down = h[min(y + 1, side - 1)]
        row = h[y]
        out = picture.rows[y]
        for x in range(side):
            dx = (row[min(x + 1, side - 1)] - row[max(x - 1, 0)]) * strength
            dy = (down[x] - up[x]) * strength
            if dx == 0 and dy == 0:
                continue
            nx, ny, nz = unit((-dx, dy, 1.0))
            out[3 * x:3 * x + 3] = bytes((round((nx + 1) * 127.5), round((ny + 1) * 127.5),
                                          round((nz + 1) * 127.5)))
    return picture


def specular_map():
    shine = {"frame": 70, "field": 40, "line": 120, "band": 120, "letters": 150, "house": 70,
             "door": 110, "name": 90, "bar": 110, "paint": 60, "grain": 45, "metal": 200,
             "finial": 170}
    picture = Picture(512, (50, 50, 50))
    paint_face(picture, 0.25, lambda part: (shine[part],) * 3)
    return picture


def write(name, data):
    with open(os.path.join(ART, name), "wb") as out:
        out.write(data)


def main():
    os.makedirs(ART, exist_ok=True)
    near, far = near_mesh(), far_mesh()
    assert (len(near.vertices), len(near.triangles)) == (2621, 2024), (len(near.vertices),
                                                                        len(near.triangles))
    assert (len(far.vertices), len(far.triangles)) == (294, 168), (len(far.vertices),
                                                                    len(far.triangles))
    write("sign_mesh.bin", near.blob() + far.blob())
    write("mw_sale.png", colour_map().png())
    write("mw_bump.png", normal_map().png())
    write("mw_spec.png", specular_map().png())


if __name__ == "__main__":
    main()
