#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The programs' Shift-JIS to UTF-8 converter against a decoder of its
own, written here from the steps of the Shift_JIS decoder that today's
browsers follow, with Python's CP932 codec for the pairs: every one of
the 65 536 byte pairs and every single byte, each followed by a line
feed, and runs of every kind of character mixed, converted whole and in
chunks of 1, 2, 3, 7, 49, 100 and 4096 bytes; and as the writer has it
converted, a long chunk in two halves at once, whole and in chunks of
8192, 20000 and 65536 bytes.

    check_sjis_unicode.py TO_UTF8

Exits with 77, the suite's mark for a skip, where Python lacks CP932.
"""

import random
import subprocess
import sys


def decode(data):
    """Shift-JIS as the browsers' decoder reads it."""
    out = []
    lead = 0
    i = 0
    while i < len(data):
        b = data[i]
        i += 1
        if lead:
            l, lead = lead, 0
            point = None
            if 0x40 <= b <= 0x7E or 0x80 <= b <= 0xFC:
                pointer = (l - (0x81 if l < 0xA0 else 0xC1)) * 188 + b - (0x40 if b < 0x7F else 0x41)
                if 8836 <= pointer <= 10715:
                    point = chr(0xE000 - 8836 + pointer)
                else:
                    try:
                        text = bytes([l, b]).decode("cp932")
                        point = text if len(text) == 1 else None
                    except UnicodeDecodeError:
                        point = None
            if point is not None:
                out.append(point)
                continue
            if b < 0x80:
                i -= 1  # an ASCII byte is read again
            out.append("\ufffd")
            continue
        if b <= 0x80:
            out.append(chr(b))
        elif 0xA1 <= b <= 0xDF:
            out.append(chr(0xFF61 - 0xA1 + b))
        elif 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC:
            lead = b
        else:
            out.append("\ufffd")
    if lead:
        out.append("\ufffd")
    return "".join(out).encode("utf-8")


def mixed_text():
    """Text as the converter meets it, which it takes a run at a time:
    runs of ASCII, of pairs, of half-width katakana and of the rest (pairs
    of two UTF-8 bytes, pairs that are none, with an ASCII or another
    second byte, bytes that stand alone, the user-defined area), each of
    every length up to beyond a step's, in a fixed random order, so that
    every kind of run meets every kind at every place of a step."""
    rand = random.Random(1949)
    kanji = [bytes([lead, trail]) for lead in (0x88, 0x8A, 0x93, 0x95, 0xE0, 0xEA)
             for trail in (0x9F, 0xA0, 0xC1, 0xFC)]
    kana = [b"\x82\xa0", b"\x82\xf1", b"\x83\x40", b"\x83\x80", b"\x81\x40", b"\x81\x42"]
    rest = [b"\x81\x7e", b"\x83\xbf", b"\x84\x40", b"\x81\x8b", b"\x85\x40", b"\x85\x31",
            b"\x85\x80", b"\xeb\x9f", b"\xf0\x40", b"\xf9\xfc", b"\x81\x7f", b"\x80", b"\xa0",
            b"\xfd", b"\xff", b"\x81\x0a"]
    kinds = [
        lambda: bytes(rand.choice(b" 0123456789<>&Item\t\n") for _ in range(rand.randrange(rand.choice([41, 130])))),
        lambda: b"".join(rand.choice(kanji + kana) for _ in range(rand.randrange(21))),
        lambda: bytes(rand.randrange(0xA1, 0xE0) for _ in range(rand.randrange(11))),
        lambda: b"".join(rand.choice(rest) for _ in range(rand.randrange(3))),
    ]
    out = bytearray()
    while len(out) < 300000:
        out += rand.choice(kinds)()
    return bytes(out)


def main():
    try:
        b"\x82\xa0".decode("cp932")
    except LookupError:
        print("skipped: Python has no CP932 codec")
        sys.exit(77)
    data = bytearray()
    for first in range(256):
        data += bytes([first]) + b"\n"
        for second in range(256):
            data += bytes([first, second]) + b"\n"
    # Runs of pairs, which the converter may take eight at a time: every
    # pair nine times over behind an ASCII byte, and every pair behind
    # the one before it with no byte between.
    for first in range(0x80, 256):
        for second in range(256):
            data += b"x" + bytes([first, second]) * 9
    for first in range(0x80, 256):
        data += b"\n" + b"".join(bytes([first, second]) for second in range(256))
    data += mixed_text()
    data += b"\x82"  # a lead byte at the very end
    expected = decode(bytes(data))
    forms = ["plain"]
    if subprocess.run([sys.argv[1], "0", "wide"], input=b"", capture_output=True).returncode == 0:
        forms += ["wide", "halves"]
    failed = 0
    for form in forms:
        # Two halves at once only where a chunk is long: the whole, and
        # blocks of the writer's sizes.
        chunks = [0, 8192, 20000, 65536] if form == "halves" else [0, 1, 2, 3, 7, 49, 100, 4096]
        for chunk in chunks:
            args = [sys.argv[1], str(chunk), form]
            got = subprocess.run(args, input=bytes(data), capture_output=True, check=True).stdout
            if got != expected:
                failed = 1
                at = next((k for k in range(min(len(got), len(expected))) if got[k] != expected[k]),
                          min(len(got), len(expected)))
                print("%s, chunks of %s: differs from byte %d of the UTF-8 on: %r, not %r"
                      % (form, chunk or "all", at, got[at:at + 12], expected[at:at + 12]))
    if not failed:
        print("every byte pair and single byte as the decoder reads it, in %s" % " and ".join(forms))
    sys.exit(failed)


if __name__ == "__main__":
    main()
