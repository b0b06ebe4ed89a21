#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes common/display_width_table.cpp: for every code point, the
columns it takes on a fixed-width screen (0, 1 or 2) and whether a zero
width joiner in front of it leaves those columns alone.

    make_width_table.py [UNICODE-DIR] > common/display_width_table.cpp

UNICODE-DIR holds EastAsianWidth.txt and UnicodeData.txt (Debian's
unicode-data puts them in /usr/share/unicode, the default). The columns:

- 2 for every character that a double-byte Shift-JIS pair decodes to
  (make_sjis_table.code_point), so that a text takes as many columns in
  UTF-8 as it takes bytes in Shift-JIS: the circled digits, the section
  sign, Greek, Cyrillic, box drawing and the user-defined area among them;
- 0 for the marks and format characters (general categories Mn, Me, Cf),
  the variation selectors and the skin tone modifiers;
- 2 for East Asian Width W and F, where a code point that the file does
  not list is N but in the ideograph blocks and planes 2 and 3, which
  default to W;
- 1 for the rest.

A code point is "never joined" below U+0080 and in the general categories
L*, N*, Zs and P* (letters, digits, blanks, punctuation): an emoji
sequence's joiner makes the next code point take no columns, but never
one of these. Surrogates take 1 column and are never joined, as no text
holds them.

The table has three levels of small entries: the code point's top bits
(cp >> 12) pick a middle block, bits 7 to 11 an entry of that block, which
picks a leaf of 128 code points; a leaf holds two code points a byte, the
even one in the low four bits. Blocks and leaves that are alike are kept
once.
"""

import os
import sys

sys.dont_write_bytecode = True	# the build's checks run this from the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sjis_table import LEADS, TRAILS, code_point  # noqa: E402

CODE_POINTS = 0x110000
LEAF_BITS = 7
MIDDLE_BITS = 5
TOP_SHIFT = LEAF_BITS + MIDDLE_BITS
NEVER_JOINED = 4	# the entry's bit above its columns

# Where a code point that EastAsianWidth.txt does not list is W, not N.
WIDE_BY_DEFAULT = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]
NO_COLUMNS = [(0xFE00, 0xFE0F), (0xE0100, 0xE01EF), (0x1F3FB, 0x1F3FF)]
SURROGATES = (0xD800, 0xDFFF)


def data_lines(path):
    """The fields of each line of a data file, its comment cut off."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    first, _, last = text.partition("..")
    return int(first, 16), int(last or first, 16)


def general_categories(path):
    """Each code point's general category, Cn where it has none; a range
    of UnicodeData.txt comes as its First and Last lines."""
    categories = ["Cn"] * CODE_POINTS
    first = None
    for fields in data_lines(path):
        cp, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            first = cp
            continue
        start = first if name.endswith(", Last>") else cp
        categories[start:cp + 1] = [category] * (cp + 1 - start)
        first = None
    return categories


def east_asian_widths(path):
    """Each code point's East Asian Width, the file's defaults for those it
    does not list included."""
    widths = ["N"] * CODE_POINTS
    for first, last in WIDE_BY_DEFAULT:
        widths[first:last + 1] = ["W"] * (last + 1 - first)
    for fields in data_lines(path):
        first, last = code_range(fields[0])
        widths[first:last + 1] = [fields[1]] * (last + 1 - first)
    return widths


def shift_jis_pairs():
    """Every code point that a double-byte Shift-JIS pair decodes to."""
    points = {code_point(lead, trail) for lead in LEADS for trail in TRAILS}
    points.discard(0)
    return points


def in_ranges(cp, ranges):
    return any(first <= cp <= last for first, last in ranges)


def columns(cp, category, width, pairs):
    if cp in pairs:
        return 2
    if category in ("Mn", "Me", "Cf") or in_ranges(cp, NO_COLUMNS):
        return 0
    if width in ("W", "F"):
        return 2
    return 1


def never_joined(cp, category):
    return cp < 0x80 or category[0] in "LNP" or category == "Zs" or in_ranges(cp, [SURROGATES])


def entries(unicode_dir):
    categories = general_categories(os.path.join(unicode_dir, "UnicodeData.txt"))
    widths = east_asian_widths(os.path.join(unicode_dir, "EastAsianWidth.txt"))
    pairs = shift_jis_pairs()
    return [columns(cp, categories[cp], widths[cp], pairs) | (NEVER_JOINED if never_joined(cp, categories[cp]) else 0)
            for cp in range(CODE_POINTS)]


def unique_blocks(values, size):
    """The values cut into blocks of `size`, each kind of block kept once:
    the blocks, and each place's block number."""
    numbers, blocks, places = {}, [], []
    for at in range(0, len(values), size):
        block = tuple(values[at:at + size])
        if block not in numbers:
            numbers[block] = len(blocks)
            blocks.append(block)
        places.append(numbers[block])
    return blocks, places


def unicode_version(unicode_dir):
    with open(os.path.join(unicode_dir, "EastAsianWidth.txt"), encoding="utf-8") as f:
        first = f.readline()	# "# EastAsianWidth-15.0.0.txt"
    return first.strip().lstrip("# ").removeprefix("EastAsianWidth-").removesuffix(".txt")


def print_rows(values, per_row, form):
    for at in range(0, len(values), per_row):
        print("    " + " ".join(form % v for v in values[at:at + per_row]))


def main():
    unicode_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    values = entries(unicode_dir)
    leaves, leaf_of = unique_blocks(values, 1 << LEAF_BITS)
    middles, middle_of = unique_blocks(leaf_of, 1 << MIDDLE_BITS)
    assert len(leaves) <= 256 and len(middles) <= 256 and len(middle_of) == CODE_POINTS >> TOP_SHIFT
    packed = [[leaf[i] | leaf[i + 1] << 4 for i in range(0, len(leaf), 2)] for leaf in leaves]
    size = len(middle_of) + len(middles) * len(middles[0]) + len(packed) * len(packed[0])
    assert size <= 40 * 1024, "the table grew to %d bytes; the web page carries it" % size

    print("// SPDX-License-Identifier: MIT")
    print("// Generated by common/make_width_table.py from Unicode %s; do not edit." % unicode_version(unicode_dir))
    print("// Each code point's columns and never-joined bit, in three levels.")
    print()
    print('#include "common/display_width.h"')
    print()
    print("const unsigned char DISPLAY_WIDTH_TOP[DISPLAY_WIDTH_TOPS] = {")
    print_rows(middle_of, 16, "%d,")
    print("};")
    print()
    print("const unsigned char DISPLAY_WIDTH_MIDDLES[][DISPLAY_WIDTH_MIDDLE] = {")
    for middle in middles:
        print("    {" + ", ".join("%d" % v for v in middle) + "},")
    print("};")
    print()
    print("const unsigned char DISPLAY_WIDTH_LEAVES[][DISPLAY_WIDTH_LEAF] = {")
    for leaf in packed:
        print("    {")
        print_rows(leaf, 16, "0x%02X,")
        print("    },")
    print("};")


if __name__ == "__main__":
    main()
