#!/usr/bin/env python3
"""Draws the start-up logo and writes it as data/Logo.pcx.

The picture is 640 x 400 pixels with an 8-bit palette, run-length coded: the kind of PCX the
program's reader shows at start-up. Everything is drawn here from code, so the logo can be
changed and rebuilt with nothing but python3:

    python3 tools/make_logo.py [output.pcx]

The program draws the picture as 80 x 50 half-block pixels, one per 8 x 8 pixels of the image,
so every shape here is laid out on that 8-pixel grid to stay crisp on the text screen.
"""
import pathlib
import struct
import sys

WIDTH, HEIGHT = 640, 400
GRID = 8  # image pixels per half-block pixel on the screen

# Block letters of the title, 5 x 7.
TITLE_FONT = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "D": ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "C": [".####", "#....", "#....", "#....", "#....", "#....", ".####"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
}

# A narrow 4 x 8 face for the subtitle (row 6 is the base line, row 7 the descender).
SUBTITLE_FONT = {
    "D": ["###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###.", "...."],
    "a": ["....", "....", ".##.", "...#", ".###", "#..#", ".###", "...."],
    "t": [".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##", "...."],
    "i": [".#..", "....", "##..", ".#..", ".#..", ".#..", "###.", "...."],
    "c": ["....", "....", ".###", "#...", "#...", "#...", ".###", "...."],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##.", "...."],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#", "#..#", "...."],
    "r": ["....", "....", "#.##", "##..", "#...", "#...", "#...", "...."],
    "y": ["....", "....", "#..#", "#..#", "#..#", ".###", "...#", ".##."],
    " ": ["...."] * 8,
}

# Palette: 0..127 the background gradient, then the drawing colours.
GRADIENT_STEPS = 128
LETTER_FIRST, LETTER_STEPS = 128, 16
SHADOW, RULE, SUBTITLE, STRIPE_DARK, STRIPE_LIGHT = 200, 201, 202, 203, 204


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def make_palette():
    palette = [(0, 0, 0)] * 256
    top, bottom = (20, 40, 190), (0, 0, 30)  # deep blue fading to night near the foot
    for i in range(GRADIENT_STEPS):
        palette[i] = blend(top, bottom, (i / (GRADIENT_STEPS - 1)) ** 2.5)
    for i in range(LETTER_STEPS):  # warm yellow, lighter at the top of each letter
        palette[LETTER_FIRST + i] = blend((255, 255, 140), (255, 190, 40), i / (LETTER_STEPS - 1))
    palette[SHADOW] = (0, 0, 20)
    palette[RULE] = (90, 255, 255)
    palette[SUBTITLE] = (255, 255, 255)
    palette[STRIPE_DARK] = (12, 12, 12)
    palette[STRIPE_LIGHT] = (245, 245, 245)
    return palette


def background():
    rows = []
    for y in range(HEIGHT):
        rows.append(bytearray([y * GRADIENT_STEPS // HEIGHT]) * WIDTH)
    return rows


def fill(image, x0, y0, w, h, colour):
    for y in range(max(0, y0), min(HEIGHT, y0 + h)):
        row = image[y]
        for x in range(max(0, x0), min(WIDTH, x0 + w)):
            row[x] = colour(x, y) if callable(colour) else colour


def draw_text(image, text, font, left, top, cell_w, cell_h, gap, colour):
    x = left
    for ch in text:
        glyph = font[ch]
        for gy, line in enumerate(glyph):
            for gx, mark in enumerate(line):
                if mark == "#":
                    fill(image, x + gx * cell_w, top + gy * cell_h, cell_w, cell_h, colour)
        x += len(glyph[0]) * cell_w + gap


def text_width(text, font, cell_w, gap):
    return sum(len(font[ch][0]) * cell_w for ch in text) + gap * (len(text) - 1)


def draw_logo():
    image = background()

    title, cell, gap = "ZEBDICT", 2 * GRID, GRID
    left = (WIDTH - text_width(title, TITLE_FONT, cell, gap)) // 2 // GRID * GRID
    top = 10 * GRID
    height = 7 * cell
    draw_text(image, title, TITLE_FONT, left + GRID, top + GRID, cell, cell, gap, SHADOW)
    draw_text(image, title, TITLE_FONT, left, top, cell, cell, gap,
              lambda x, y: LETTER_FIRST + (y - top) * LETTER_STEPS // height)

    rule_top = top + height + 3 * GRID
    fill(image, 2 * GRID, rule_top, WIDTH - 4 * GRID, GRID, RULE)

    subtitle = "Data Dictionary"
    sub_left = (WIDTH - text_width(subtitle, SUBTITLE_FONT, GRID, GRID)) // 2 // GRID * GRID
    draw_text(image, subtitle, SUBTITLE_FONT, sub_left, rule_top + 3 * GRID, GRID, GRID, GRID, SUBTITLE)

    # A band of zebra stripes along the foot of the picture.
    stripe_top = HEIGHT - 7 * GRID
    fill(image, 0, stripe_top, WIDTH, 4 * GRID,
         lambda x, y: STRIPE_LIGHT if ((x + 2 * GRID * ((y - stripe_top) // GRID)) // (4 * GRID)) % 2
         else STRIPE_DARK)
    return image


def encode_line(line):
    out = bytearray()
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and line[i + run] == line[i] and run < 63:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out.append(0xC0 | run)
        out.append(line[i])
        i += run
    return out


def pcx_bytes(image, palette):
    bytes_per_line = WIDTH + WIDTH % 2
    header = struct.pack(
        "<BBBBHHHHHH48sBBHHHH54s",
        0x0A, 5, 1, 8,                  # PCX, version 5, run-length coded, 8 bits per pixel
        0, 0, WIDTH - 1, HEIGHT - 1,    # window
        72, 72,                         # resolution
        bytes(48),                      # no 16-colour palette
        0, 1, bytes_per_line, 1,        # reserved, one plane, line length, colour palette
        WIDTH, HEIGHT,                  # screen size
        bytes(54),
    )
    assert len(header) == 128
    data = bytearray(header)
    for row in image:
        data += encode_line(row + bytearray(bytes_per_line - WIDTH))
    data.append(0x0C)
    for r, g, b in palette:
        data += bytes((r, g, b))
    return bytes(data)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "Logo.pcx"
    target.write_bytes(pcx_bytes(draw_logo(), make_palette()))
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
