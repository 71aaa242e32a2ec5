#!/usr/bin/env python3
"""Writes the distribution's data files from their sources in this folder.

    python3 data/src/make_data.py

- zqlngv.dat from zqlngv.txt: every slot 0 to 200 of each section, Windows-1252, CR LF.
- zqhlpv.dat from zqhlpv.txt: the same text in Windows-1252 with CR LF line ends.
- Notify.wav: a short two-note chime.
- Qova2.ico: the program icon (a white Q on a blue disc) in 16, 32 and 48 pixels.
- icons/org.qova.Qovaa.svg and icons/org.qova.Qovaa-N.png: the same icon for the desktop's
  icon theme, as a drawing and at 16, 32, 48, 64, 128 and 256 pixels.

The committed .dat, .wav, .ico, .svg and .png files are the product; run this after editing a source.
"""

import math
import re
import struct
import sys
import wave
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent
BLOCK = 32000
ITEMS = 201


def fail(message):
    sys.exit("make_data: " + message)


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def read_language_source():
    sections = []  # (number, name, {slot: text})
    item = re.compile(r"^(\d{3}) <(.*)>$")
    for n, line in enumerate((HERE / "zqlngv.txt").read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            number, name = re.match(r"^\[(\d)\] (.+)$", line).groups()
            sections.append((int(number), name, {}))
            continue
        m = item.match(line)
        if not m or not sections:
            fail(f"zqlngv.txt line {n}: not an item")
        slot, text = int(m.group(1)), m.group(2)
        if slot >= ITEMS or ">" in text or "<" in text or "[" in text:
            fail(f"zqlngv.txt line {n}: slot out of range or a bracket in the text")
        sections[-1][2][slot] = text
    return sections


def write_language_file():
    out = crlf(
        "QOVA language file: the texts of the client and the installer, Windows-1252.\n"
        "Made from src/zqlngv.txt by src/make_data.py. Each section starts with its\n"
        "language number in square brackets and holds the texts 0 to 200, each between\n"
        "angle brackets; the numbers in front of them are remarks.\n"
    ).encode("cp1252")
    for number, name, texts in read_language_source():
        if texts.get(108) != "OK":
            fail(f"section {number}: text 108 must be OK")
        lines = [f"[{number}] {name}"]
        lines += [f"{slot:03d} <{texts.get(slot, '')}>" for slot in range(ITEMS)]
        section = crlf("\n".join(lines) + "\n\n").encode("cp1252")
        start = len(out)
        if start // BLOCK != (start + len(section) - 1) // BLOCK:
            fail(f"section {number} crosses a {BLOCK}-byte block boundary")
        out += section
    (DATA / "zqlngv.dat").write_bytes(out)


def write_help_file():
    text = (HERE / "zqhlpv.txt").read_text(encoding="utf-8")
    out = crlf(text).encode("cp1252")
    if len(out) > BLOCK:
        fail(f"the help file must fit into its first {BLOCK} bytes")
    (DATA / "zqhlpv.dat").write_bytes(out)


def write_sound():
    rate, seconds = 11025, 0.42
    notes = [(0.0, 880.0), (0.11, 1318.5)]  # A5, then E6: a rising fifth
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        value = 0.0
        for start, freq in notes:
            if t >= start:
                u = t - start
                envelope = min(1.0, u / 0.004) * math.exp(-u * 9.0)
                value += envelope * (math.sin(2 * math.pi * freq * u)
                                     + 0.25 * math.sin(4 * math.pi * freq * u))
        fade = min(1.0, (seconds - t) / 0.03)
        frames += struct.pack("<h", int(max(-1.0, min(1.0, 0.45 * value * fade)) * 32767))
    with wave.open(str(DATA / "Notify.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def icon_pixel(x, y, size):
    """Colour of one pixel, BGRA, with 4 by 4 supersampling for smooth edges."""
    samples = 4
    disc = ring = 0
    for sy in range(samples):
        for sx in range(samples):
            px = (x + (sx + 0.5) / samples) / size * 2 - 1
            py = (y + (sy + 0.5) / samples) / size * 2 - 1
            r = math.hypot(px, py)
            if r <= 0.96:
                disc += 1
                in_ring = 0.38 <= math.hypot(px, py + 0.04) <= 0.62
                # the tail of the Q, a short bar to the lower right
                d = (px - py) / math.sqrt(2)
                along = (px + py) / math.sqrt(2)
                in_tail = abs(d) <= 0.09 and 0.30 <= along <= 0.82
                if in_ring or in_tail:
                    ring += 1
    n = samples * samples
    if disc == 0:
        return (0, 0, 0, 0)
    w = ring / disc
    shade = 1.0 - 0.35 * (y / size)
    blue = (int(200 * shade), int(110 * shade), int(30 * shade))  # B, G, R
    colour = tuple(int(b * (1 - w) + 255 * w) for b in blue)
    return colour + (int(255 * disc / n),)


def icon_image(size):
    rows = []
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        rows.append(b"".join(bytes(icon_pixel(x, y, size)) for x in range(size)))
    pixels = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # all opaque; the alpha channel does the shaping
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_icon():
    sizes = [16, 32, 48]
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    (DATA / "Qova2.ico").write_bytes(out + b"".join(images))


# The drawing of icon_pixel in the square from -1 to 1, y pointing down.
ICON_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="-1 -1 2 2">
  <defs>
    <linearGradient id="shade" gradientUnits="userSpaceOnUse" x1="0" y1="-1" x2="0" y2="1">
      <stop offset="0" stop-color="#1e6ec8"/>
      <stop offset="1" stop-color="#144882"/>
    </linearGradient>
  </defs>
  <circle r="0.96" fill="url(#shade)"/>
  <circle cy="-0.04" r="0.5" fill="none" stroke="#ffffff" stroke-width="0.24"/>
  <rect x="0.3" y="-0.09" width="0.52" height="0.18" fill="#ffffff" transform="rotate(45)"/>
</svg>
"""


def png_image(size):
    rows = []
    for y in range(size):
        row = bytearray(b"\0")  # filter type: none
        for x in range(size):
            b, g, r, a = icon_pixel(x, y, size)
            row += bytes((r, g, b, a))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write_desktop_icons():
    folder = DATA / "icons"
    folder.mkdir(exist_ok=True)
    (folder / "org.qova.Qovaa.svg").write_text(ICON_SVG, encoding="utf-8")
    for size in (16, 32, 48, 64, 128, 256):
        (folder / f"org.qova.Qovaa-{size}.png").write_bytes(png_image(size))


if __name__ == "__main__":
    write_language_file()
    write_help_file()
    write_sound()
    write_icon()
    write_desktop_icons()
