#!/usr/bin/env python3
"""Writes the simulated world's design data: data/designs.tsv, which gives the double's furniture
models to the design labels, and a small picture per model in data/pictures/ (the model hash in
16 lower-case hexadecimal digits and ".png"), the fixed designs' models included.

Usage: scripts/make-design-data.py   (run from anywhere; rewrites the files)
"""
import os
import struct
import zlib

# Model, label, and the picture's shape: the models that designs.tsv gives to design labels.
ROWS = [
    (0x85a0bcc1, "Armchair", "seat"),
    (0x6a06e9ab, "Armchair", "seat"),
    (0xce834960, "Leather sofa", "sofa"),
    (0x4dad2986, "Office chair", "seat"),
    (0xf5e2fc57, "Wood chair", "seat"),
    # The guest chair: a reserved model, so the shelf offers it as the Guest chair design.
    (0x4c6de926ef25f81e, "Wood chair", "seat"),
    (0x5d998017, "Stool", "seat"),
    (0x4a24e39a, "Sofa", "sofa"),
    (0x2cb85f3f, "Sofa", "sofa"),
    (0xc41f9dfd, "Coffee table", "table"),
    (0xb48438b5, "Dining table", "table"),
    (0xb447c0ce, "Side table", "table"),
    (0x8a4996ef, "Desk", "table"),
    (0xa950666d, "Double bed", "bed"),
    (0x473d212b, "Twin bed", "bed"),
    (0x1c339464, "Pet bed", "bed"),
    (0xeae0d2c1, "Bookcase", "box"),
    (0x06e55426, "Wardrobe", "box"),
    (0x3fb81d27, "Wardrobe", "box"),
    (0x62590992, "Chest of drawers", "box"),
    (0xd0b0090d, "Table lamp", "lamp"),
    (0xbf13c171, "Table lamp", "lamp"),
    (0x6b68b48e, "Floor lamp", "lamp"),
    (0x409c38f2, "Ceiling light", "lamp"),
    (0xdc159e6a, "Rug", "flat"),
    (0x80690847, "Vase", "round"),
    (0xcd68615c, "Flowers", "round"),
    (0x51436d1f, "Mirror", "frame"),
    (0xa3f96f0e, "Fan", "round"),
    (0xd8a8f065, "Painting", "frame"),
    (0xaf371d87, "Poster", "frame"),
    (0xf1f83a79, "TV stand", "table"),
    (0xb969ec07, "Refrigerator", "box"),
    (0x66cea9fa, "Microwave", "box"),
    (0x2335e9e2, "Television", "screen"),
    (0x962977a7f240e27a, "Television", "screen"),
    (0xff9a3914, "Game console", "box"),
]

# The fixed designs' own models, which need pictures too.
FIXED = [
    (0x4c6de926ef25f81e, "seat"),
    (0xd8364f1bcab79ba2, "box"),
    (0x1099432a2f76fefa, "round"),
    (0xa70d57cbc99e2931, "box"),
    (0x7e2b3f6f28c8fcf7, "box"),
    (0x5b0a420bc93c830c, "box"),
    (0x5c5dd3fbe570ffe9, "box"),
    (0xcfb4ad68c80e22a4, "box"),
    (0xd6e689d51ef2aa32, "box"),
    (0x60ee0ff67cf9dd75, "box"),
    (0x36f08028cfc3ce3d, "box"),
    (0xfa161dcb900a9258, "box"),
    (0xc6bd7f71eabb3f0a, "box"),
    (0x539ec21fe051a59e, "box"),
    (0x725a9e27cfbbd59c, "round"),
    (0x52a1576d38ddbf97, "round"),
    (0xf3fd8229bf73aed6, "round"),
    (0x99ab1a4e96750252, "round"),
    (0xff912a346f0a3213, "round"),
    (0x0bc2d03b8f26694c, "round"),
    (0x4f0fc6dfc279b037, "round"),
    (0x876e8ac60686c9bc, "round"),
    (0x8ab599a425f7f1dc, "frame"),
    (0xde261edfeeb3c4b0, "box"),
    (0x97e36ecf6715b6d0, "round"),
    (0x8c70002e3fc3f2a3, "flat"),
    (0xb824137e01b61cbe, "table"),
    (0x851692f791f98f22, "seat"),
    (0x09e01cc0ad6cdb41, "frame"),
]

SIZE = 48


def inside(shape, x, y):
    """Whether a pixel centre (in 0..1 units) lies in the pictogram."""
    if shape == "seat":
        return (0.3 <= x <= 0.7 and 0.2 <= y <= 0.55) or (0.25 <= x <= 0.75 and 0.5 <= y <= 0.62) \
            or ((0.27 <= x <= 0.33 or 0.67 <= x <= 0.73) and 0.6 <= y <= 0.82)
    if shape == "sofa":
        return (0.15 <= x <= 0.85 and 0.35 <= y <= 0.7) and not (0.25 < x < 0.75 and y < 0.5)
    if shape == "table":
        return (0.15 <= x <= 0.85 and 0.35 <= y <= 0.42) or \
            ((0.2 <= x <= 0.26 or 0.74 <= x <= 0.8) and 0.42 <= y <= 0.8)
    if shape == "bed":
        return (0.12 <= x <= 0.88 and 0.5 <= y <= 0.72) or (0.12 <= x <= 0.22 and 0.3 <= y <= 0.8)
    if shape == "box":
        return 0.25 <= x <= 0.75 and 0.18 <= y <= 0.85 and not (0.3 < x < 0.7 and 0.49 < y < 0.52)
    if shape == "lamp":
        return (0.3 <= x <= 0.7 and 0.2 <= y <= 0.45 and abs(x - 0.5) <= 0.1 + (y - 0.2) * 0.8) or \
            (0.47 <= x <= 0.53 and 0.45 <= y <= 0.78) or (0.35 <= x <= 0.65 and 0.78 <= y <= 0.84)
    if shape == "flat":
        return 0.12 <= x <= 0.88 and 0.55 <= y <= 0.75
    if shape == "round":
        return (x - 0.5) ** 2 + (y - 0.52) ** 2 <= 0.09
    if shape == "frame":
        return 0.22 <= x <= 0.78 and 0.2 <= y <= 0.8 and not (0.3 < x < 0.7 and 0.28 < y < 0.72)
    if shape == "screen":
        return (0.15 <= x <= 0.85 and 0.22 <= y <= 0.65) or (0.45 <= x <= 0.55 and 0.65 <= y <= 0.8)
    raise ValueError(shape)


def picture(model, shape):
    """RGBA rows: a rounded tile in a colour of the model, the pictogram in a darker shade."""
    r, g, b = 120 + (model >> 8) % 110, 120 + (model >> 16) % 110, 120 + (model >> 24) % 110
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            x, y = (px + 0.5) / SIZE, (py + 0.5) / SIZE
            corner = max(abs(x - 0.5) - 0.38, 0) ** 2 + max(abs(y - 0.5) - 0.38, 0) ** 2
            if corner > 0.12 ** 2:
                row += bytes([0, 0, 0, 0])
            elif inside(shape, x, y):
                row += bytes([r // 3, g // 3, b // 3, 255])
            else:
                row += bytes([r, g, b, 255])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + \
        chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    pictures = os.path.join(data, "pictures")
    os.makedirs(pictures, exist_ok=True)
    with open(os.path.join(data, "designs.tsv"), "w", newline="\n") as out:
        out.write("# marrowick designs 1\n")
        for model, label, _ in ROWS:
            out.write(f"{model:016x}\t{label}\n")
    shapes = {model: shape for model, _, shape in ROWS}
    shapes.update(dict(FIXED))
    for model, shape in shapes.items():
        with open(os.path.join(pictures, f"{model:016x}.png"), "wb") as out:
            out.write(png(picture(model, shape)))


if __name__ == "__main__":
    main()
