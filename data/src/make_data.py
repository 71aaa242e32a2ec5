#!/usr/bin/env python3
"""Writes the distribution's data files from their sources in this folder.

    python3 data/src/make_data.py

- zqlngv.dat from zqlngv.txt: every slot 0 to 200 of each section, Windows-1252, CR LF.
- zqhlpv.dat from zqhlpv.txt: the same text in Windows-1252 with CR LF line ends.
- Notify.wav: a short two-note chime.

The icons (Qova2.ico and icons/org.qova.Qovaa-N.png) come from the logo the program draws
(shared/ui/logo.cpp): cmake --build build --target icons writes them.

The committed .dat, .wav, .ico and .png files are the product; run this after editing a source.
"""

import math
import re
import struct
import sys
import wave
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


if __name__ == "__main__":
    write_language_file()
    write_help_file()
    write_sound()
