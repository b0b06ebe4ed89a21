// SPDX-License-Identifier: MIT
// The columns of a code point and its never-joined bit, on samples that
// each stand for one of the table's rules, and every character that
// Shift-JIS writes in two bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/display_width.h"
#include "common/sjis_unicode.h"

namespace {

// The hex digits are padded to at least four and never cut: 0x41 gives U+0041 and 0x20BB7 gives
// U+20BB7. The longest value, 0xFFFFFFFF, takes ten characters and the terminator, which fits the
// 16 bytes.
std::string hex(std::uint32_t cp)
{
	char text[16];
	std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
	return text;
}

// Width and join bit are separate answers, so each row states both: U+25CB takes two columns
// without the bit, while U+3042 takes two with it.
TEST(DisplayWidth, ColumnsAndJoinsOfSamples)
{
	// Several rows stand in pairs on the two sides of an edge, so a range that is off by one
	// shows. U+E757 takes two columns and U+E758 one; the join bit is false at U+10FFFF and true
	// again at 0x110000. The last rows also require an answer for values that are no code point at
	// all. A new range in the table is best covered by its first and last value and a neighbour
	// outside.
	const struct {
		std::uint32_t cp;
		unsigned columns;
		bool never_joined;
		const char *why;
	} cases[] = {
	    {'A', 1, true, "ASCII letter"},
	    {'5', 1, true, "ASCII digit"},
	    {' ', 1, true, "ASCII blank"},
	    {',', 1, true, "ASCII punctuation"},
	    {'+', 1, true, "an ASCII symbol is never joined all the same"},
	    {0x07, 1, true, "control below 0x80"},
	    {0x85, 1, false, "C1 control: one column, no letter"},
	    {0x00E9, 1, true, "é, Latin, not in Shift-JIS"},
	    {0x00E4, 1, true, "ä, not in Shift-JIS"},
	    {0x00A0, 1, true, "no-break space, Zs"},
	    {0x0301, 0, false, "combining acute, Mn"},
	    {0x20DD, 0, false, "combining enclosing circle, Me"},
	    {0x00AD, 0, false, "soft hyphen, Cf"},
	    {0x200D, 0, false, "zero width joiner, Cf"},
	    {0x3000, 2, true, "ideographic space, Shift-JIS 81 40"},
	    {0x3001, 2, true, "ideographic comma, punctuation"},
	    {0x3042, 2, true, "hiragana あ"},
	    {0x6F22, 2, true, "kanji 漢"},
	    {0xFF76, 1, true, "half-width katakana ｶ"},
	    {0xFF61, 1, true, "half-width full stop"},
	    {0xFF21, 2, true, "full-width Ａ, F"},
	    {0x2460, 2, true, "① : Shift-JIS, though East Asian Width A"},
	    {0x25CB, 2, false, "○ : Shift-JIS, A, a symbol"},
	    {0x00A7, 2, true, "§ : Shift-JIS 81 98"},
	    {0x03B1, 2, true, "Greek α : Shift-JIS"},
	    {0x0414, 2, true, "Cyrillic Д : Shift-JIS"},
	    {0x2500, 2, false, "box drawing ─ : Shift-JIS"},
	    {0xE000, 2, false, "user-defined area, Shift-JIS F0 40"},
	    {0xE757, 2, false, "the user-defined area's last, Shift-JIS F9 FC"},
	    {0xE758, 1, false, "private use past Shift-JIS, A"},
	    {0x20BB7, 2, true, "𠮷, plane 2"},
	    {0x2A6E0, 2, false, "unassigned in plane 2: W by default"},
	    {0x3134B, 2, false, "unassigned in plane 3: W by default"},
	    {0x2FFFE, 1, false, "plane 2's noncharacter: not in the wide default"},
	    {0x1F600, 2, false, "emoji 😀"},
	    {0x1F466, 2, false, "emoji 👦, joined behind a joiner"},
	    {0x1F3FB, 0, false, "skin tone modifier"},
	    {0x1F3FF, 0, false, "the last skin tone modifier"},
	    {0xFE0F, 0, false, "variation selector 16"},
	    {0xE0100, 0, false, "variation selector 17"},
	    {0xE01EF, 0, false, "the last variation selector"},
	    {0xD55C, 2, true, "Hangul 한"},
	    {0xFFFD, 1, false, "replacement character, A"},
	    {0x0378, 1, false, "unassigned, Greek block"},
	    {0xD800, 1, true, "a surrogate"},
	    {0xDFFF, 1, true, "the last surrogate"},
	    {0x10FFFF, 1, false, "the last code point, a noncharacter"},
	    {0x110000, 1, true, "past the last code point"},
	    {0xFFFFFFFF, 1, true, "far past it"},
	};
	// The trace names the row by code point and reason, since the expectations below would
	// otherwise print only bare numbers. They are EXPECTs, so one wrong row doesn't hide the rows
	// after it.
	for (const auto &c : cases) {
		SCOPED_TRACE(hex(c.cp) + " " + c.why);
		EXPECT_EQ(code_point_columns(c.cp), c.columns);
		EXPECT_EQ(never_joined(c.cp), c.never_joined);
	}
}

// Whatever Shift-JIS writes in two bytes takes two columns, so a cell
// fitted in Shift-JIS bytes keeps its width in UTF-8.
TEST(DisplayWidth, EveryDoubleByteCharacterTakesTwo)
{
	// The walk goes through the converter's own table rather than a list kept here, so a pair
	// added to that table is checked for its width as well. Entries of 0 are passed over, as they
	// give no character to measure.
	for (std::size_t pointer = 0; pointer < SJIS_POINTERS; pointer++) {
		std::uint32_t cp = SJIS_PAIR_CODE_POINTS[pointer];
		if (cp != 0) {
			EXPECT_EQ(code_point_columns(cp), 2u) << hex(cp) << " at pointer " << pointer;
		}
	}
}

}	// namespace
