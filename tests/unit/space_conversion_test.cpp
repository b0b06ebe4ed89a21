// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <string>

#include "line_fixture.h"
#include "pagecast/space_conversion.h"

namespace {

using Pass = std::size_t (*)(const unsigned char *, std::size_t, unsigned char *, bool);

// Runs a pass over a whole line and checks that it kept the length.
std::string whole_line(Pass pass, const std::string &src)
{
	unsigned char dst[64];
	std::size_t n = pass(reinterpret_cast<const unsigned char *>(src.data()), src.size(), dst, true);
	EXPECT_EQ(n, src.size());
	return bytes_of(dst, n);
}

struct PassCase {
	std::string line;
	std::string half;	// pass one
	std::string full;	// pass one, then pass two
};

TEST(SpaceConversion, BothPassesOnWholeLines)
{
	const PassCase cases[] = {
	    {"a  b", "a  b", "a\x81\x40" "b"},
	    {"a   b", "a   b", "a\x81\x40 b"},
	    {"    ", "    ", "\x81\x40\x81\x40"},
	    {"     ", "     ", "\x81\x40\x81\x40 "},
	    {" ", " ", " "},
	    {"a\x81\x40" "b", "a  b", "a\x81\x40" "b"},
	    {"a\x81\x40 b", "a   b", "a\x81\x40 b"},
	    {"a \x81\x40" "b", "a   b", "a\x81\x40 b"},	// the odd space moves to the run's end
	    {" \x81\x40 ", "    ", "\x81\x40\x81\x40"},
	    {"\x81\x40 \x81\x40", "     ", "\x81\x40\x81\x40 "},
	    {"\x82\xA0  \x82\xA0", "\x82\xA0  \x82\xA0", "\x82\xA0\x81\x40\x82\xA0"},
	    {"\x93\x81\x40", "\x93\x81\x40", "\x93\x81\x40"},	// 81 40 behind a lead byte is no space
	    {"\x82  ", "\x82  ", "\x82  "},	// a lead byte's second byte is never paired
	    {"\x81\x41", "\x81\x41", "\x81\x41"},
	    {"", "", ""},
	    {"a\tb\t\tc", "a\tb\t\tc", "a\tb\t\tc"},
	    // One-byte characters: 0x80, katakana 0xA0-0xDF, 0xFD-0xFF.
	    {"\x80  \xB1  \xFD  \xFF", "\x80  \xB1  \xFD  \xFF",
	     "\x80\x81\x40\xB1\x81\x40\xFD\x81\x40\xFF"},
	    // A lone lead byte at the end of the line is copied.
	    {"  \x81", "  \x81", "\x81\x40\x81"},
	    {"\x81\x40\xE0", "  \xE0", "\x81\x40\xE0"},
	};
	for (const PassCase &c : cases) {
		SCOPED_TRACE(c.line);
		EXPECT_EQ(whole_line(to_half_width_spaces, c.line), c.half);
		EXPECT_EQ(whole_line(to_full_width_spaces, c.half), c.full);
	}
}

// A piece of a longer line leaves a last byte that could combine with the
// next piece's first byte.
TEST(SpaceConversion, PiecesHoldBackWhatTheNextPieceDecides)
{
	const struct {
		Pass pass;
		std::string piece;
		std::size_t converted;
	} cases[] = {
	    {to_half_width_spaces, "ab\x81", 2},
	    {to_half_width_spaces, "a\x81\x40", 3},
	    {to_half_width_spaces, "ab ", 3},
	    {to_half_width_spaces, "\x93\x81", 2},
	    {to_full_width_spaces, "a ", 1},
	    {to_full_width_spaces, "a  ", 3},
	    {to_full_width_spaces, "a   ", 3},
	    {to_full_width_spaces, "a\x82", 1},
	    {to_full_width_spaces, "\x82 ", 2},
	    {to_full_width_spaces, "ab", 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.piece);
		unsigned char dst[16];
		EXPECT_EQ(c.pass(reinterpret_cast<const unsigned char *>(c.piece.data()), c.piece.size(), dst,
				 false),
			  c.converted);
	}
}

} // namespace
