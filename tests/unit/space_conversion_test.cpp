// SPDX-License-Identifier: MIT
// The space conversions, judged by what whole runs write in each mode, at
// every block size in block_sizes().

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pagecast/run.h"
#include "run_fixture.h"

namespace {

// What pagecast writes for the one input line in the mode, the same at
// every block size; without the line end it adds.
std::string converted(const char *option, const std::string &line)
{
	// A second line behind the first, so that the 32-byte steps, which
	// want bytes to spare in the block, are taken too.
	const std::string filler(80, 'z');
	std::string first;
	for (std::size_t block : block_sizes()) {
		RunResult r = run_on(run_pagecast, {"pagecast", option}, line + "\n" + filler + "\n", block);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		if (block == block_sizes().front())
			first = r.out;
		EXPECT_EQ(r.out, first) << "at blocks of " << block;
	}
	std::size_t cut = first.size() - filler.size() - 4;
	EXPECT_EQ(first.substr(cut), "\r\n" + filler + "\r\n");
	return first.substr(0, cut);
}

struct PassCase {
	std::string line;
	std::string half;	// -H
	std::string full;	// -Z, and the page
};

TEST(SpaceConversion, BothModes)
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
	    {"\x80  \xB1  \xFD  \xFF", "\x80  \xB1  \xFD  \xFF", "\x80\x81\x40\xB1\x81\x40\xFD\x81\x40\xFF"},
	    // A lone lead byte at the end of the line is copied.
	    {"  \x81", "  \x81", "\x81\x40\x81"},
	    {"\x81\x40\xE0", "  \xE0", "\x81\x40\xE0"},
	    // Carriage returns go wherever they stand: inside a run, inside a
	    // full-width space, between a lead byte and its second byte.
	    {" \r \r\x81\r\x40 x", "     x", "\x81\x40\x81\x40 x"},
	    {"\x82\r  ", "\x82  ", "\x82  "},
	    // Long runs, and long lines of ordinary text, past any short copy.
	    {std::string(101, ' ') + "x", std::string(101, ' ') + "x",
	     [] { std::string s; for (int i = 0; i < 50; i++) s += "\x81\x40"; return s + " x"; }()},
	    {std::string(40, 'x') + "\x81\x40" + std::string(40, 'y'), std::string(40, 'x') + "  " + std::string(40, 'y'),
	     std::string(40, 'x') + "\x81\x40" + std::string(40, 'y')},
	};
	for (const PassCase &c : cases) {
		SCOPED_TRACE(c.line);
		EXPECT_EQ(converted("-H", c.line), c.half);
		EXPECT_EQ(converted("-Z", c.line), c.full);
		EXPECT_EQ(c.half.size(), c.line.size() - static_cast<std::size_t>(std::count(c.line.begin(), c.line.end(), '\r')));
	}
}

TEST(SpaceConversion, ANulEndsTheLinesText)
{
	EXPECT_EQ(converted("-Z", std::string("a \x82\0  b", 7)), "a \x82");
	EXPECT_EQ(converted("-H", std::string("\x81\x40\x81\0\x40", 5)), "  \x81");
}

} // namespace
