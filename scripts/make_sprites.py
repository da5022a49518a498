#!/usr/bin/env python3
"""Makes the interface sprites that are plain shapes (assets/sprites/ui/dot.bmp: a white disc with
a soft rim, tinted by the image that shows it). Written as 32-bit BMP with an alpha channel, the
format the game's sprites use. The files are committed; run this again only to change a shape.
Deterministic: no randomness, the same bytes every run."""

import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "ui")


def write_bmp(name, size, alpha_at):
    """A size x size white image whose alpha at pixel centre (x, y) is alpha_at(x, y) in 0..1."""
    rows = []
    for y in reversed(range(size)):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(size):
            a = max(0.0, min(1.0, alpha_at(x + 0.5, y + 0.5)))
            row += bytes((255, 255, 255, int(round(a * 255))))  # B, G, R, A
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header_size = 124  # BITMAPV5HEADER: carries the channel masks, alpha included
    offset = 14 + header_size
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", header_size, size, size, 1, 32, 3, len(pixels), 2835, 2835,
                       0, 0)
    masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    colour_space = b"sRGB"[::-1] + bytes(36) + struct.pack("<III", 0, 0, 0)  # LCS_sRGB, unused
    rest = struct.pack("<IIII", 4, 0, 0, 0)  # intent: perceptual; no profile
    info += masks + colour_space + rest
    assert len(info) == header_size
    with open(os.path.join(OUT, name + ".bmp"), "wb") as f:
        f.write(file_header + info + pixels)


def disc(size, rim):
    """Alpha of a centred disc filling the image, fading to 0 over its outer `rim` fraction."""
    r = size / 2.0

    def alpha(x, y):
        d = ((x - r) ** 2 + (y - r) ** 2) ** 0.5 / r
        return (1.0 - d) / rim if d > 1.0 - rim else 1.0

    return alpha


if __name__ == "__main__":
    write_bmp("dot", 48, disc(48, 0.12))
