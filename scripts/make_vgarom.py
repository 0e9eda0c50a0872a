#!/usr/bin/env python3
"""Makes fonts/Vgarom.fnt, the runtime's built-in 8 x 16 cell font: 256
glyphs of 16 bytes (one byte a row, bit 7 leftmost) in the order of the
Windows-1252 code page, taken from the console font Uni2-VGA16 of the
Debian package console-setup-linux (see docs/fonts.md for its licence).

Usage: scripts/make_vgarom.py [PSF_FILE] [OUTPUT]
"""
import gzip
import sys

DEFAULT_SOURCE = "/usr/share/consolefonts/Uni2-VGA16.psf.gz"


def read_psf(path):
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] == b"\x36\x04":  # version 1
        mode, size = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * size: 4 + (i + 1) * size] for i in range(count)]
        table, pos, has_table = {}, 4 + count * size, bool(mode & 2)
        if has_table:
            for g in range(count):
                while True:
                    cp = int.from_bytes(data[pos:pos + 2], "little")
                    pos += 2
                    if cp == 0xFFFF:
                        break
                    if cp != 0xFFFE:
                        table.setdefault(cp, g)
        return glyphs, table, size
    assert data[:4] == b"\x72\xb5\x4a\x86", "not a PSF font"
    header = [int.from_bytes(data[i:i + 4], "little") for i in range(4, 32, 4)]
    _, header_size, flags, count, size, height, width = header
    assert (width, height) == (8, 16), "need an 8 x 16 font"
    glyphs = [data[header_size + i * size: header_size + (i + 1) * size] for i in range(count)]
    table, pos = {}, header_size + count * size
    if flags & 1:
        for g in range(count):
            while data[pos] != 0xFF:
                if data[pos] == 0xFE:  # sequences are skipped
                    while data[pos] != 0xFF:
                        pos += 1
                    break
                b = data[pos]
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                table.setdefault(ord(data[pos:pos + n].decode("utf-8")), g)
                pos += n
            pos += 1
    return glyphs, table, size


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else "fonts/Vgarom.fnt"
    glyphs, table, size = read_psf(source)
    out = bytearray()
    for byte in range(256):
        try:
            cp = ord(bytes([byte]).decode("cp1252"))
        except UnicodeDecodeError:
            cp = byte  # the five undefined bytes map to U+0081 ... as the runtime's own table does
        g = table.get(cp)
        out += glyphs[g][:16] if g is not None and cp >= 0x20 else bytes(16)
    assert len(out) == 4096
    open(output, "wb").write(out)


if __name__ == "__main__":
    main()
