// SPDX-License-Identifier: MIT
// A page's title in the page's encoding: the pair a browser decodes to
// each code point, chosen as a browser's encoder chooses it, and the
// title's text with its escapes, references and replacements.

#include <gtest/gtest.h>

#include <string>

#include "common/page_title.h"
#include "common/sjis_from_unicode.h"
#include "common/sjis_unicode.h"
#include "run_fixture.h"

namespace {

std::string sjis_of(std::uint32_t cp)
{
	unsigned char bytes[2];
	return bytes_of(bytes, sjis_of_code_point(cp, bytes));
}

TEST(SjisFromUnicode, ThePairsABrowsersEncoderPicks)
{
	const struct {
		std::uint32_t cp;
		std::string sjis;
	} cases[] = {
	    {'A', "A"},
	    {0x7F, "\x7F"},
	    {0x3000, "\x81\x40"},	// the full-width space
	    {0xFF71, "\xB1"},		// a half-width katakana is one byte
	    {0x6771, "\x93\x8C"},	// 東, as Python's shift_jis and cp932 have it
	    {0xFF5E, "\x81\x60"},	// ～
	    {0x2252, "\x81\xE0"},	// also in NEC's row 13 (87 90): the lowest pair
	    {0x2160, "\x87\x54"},	// Ⅰ, also in IBM's rows (FA 4A)
	    {0x2170, "\xFA\x40"},	// ⅰ: IBM's rows, not NEC's selection (EE EF), which Python's cp932 picks
	    {0x7E8A, "\xFA\x5C"},	// 纊: IBM's rows, not NEC's selection (ED 40)
	    {0xFFE2, "\x81\xCA"},	// ￢, also at EE F9 and FA 54
	    {0xE000, "\xF0\x40"},	// the user-defined area
	    {0x00A5, ""},		// ¥: no bytes decode to it
	    {0x2212, ""},		// −: 81 7C decodes to U+FF0D
	    {0x20BB7, ""},		// 𠮷, beyond the plane
	};
	for (const auto &c : cases)
		EXPECT_EQ(sjis_of(c.cp), c.sjis) << std::hex << c.cp;
}

// Every pair of the decoding table goes back to a pair that decodes to the
// same code point, the lowest outside NEC's selection of IBM's extensions,
// and inside it only where nothing else decodes to it.
TEST(SjisFromUnicode, EveryCharacterGoesBackToAPairOfItsOwn)
{
	const std::size_t nec_first = (0xED - 0xC1) * 188, nec_end = (0xEF - 0xC1) * 188;
	for (std::size_t pointer = 0; pointer < SJIS_POINTERS; pointer++) {
		const std::uint16_t cp = SJIS_PAIR_CODE_POINTS[pointer];
		if (cp == 0 || (cp >= 0xFF61 && cp <= 0xFF9F) || cp < 0x80)
			continue;
		unsigned char pair[2];
		ASSERT_EQ(sjis_of_code_point(cp, pair), 2u) << pointer;
		const std::size_t back = sjis_pointer(pair[0], pair[1]);
		ASSERT_EQ(SJIS_PAIR_CODE_POINTS[back], cp) << pointer;
		const bool nec = pointer >= nec_first && pointer < nec_end;
		const bool back_nec = back >= nec_first && back < nec_end;
		if (nec == back_nec)
			EXPECT_LE(back, pointer) << pointer;
		else
			EXPECT_FALSE(back_nec) << pointer;
	}
}

std::string title_of(const std::string &utf8, bool utf8_page)
{
	static TextWriter out;
	int fd = fd_writing();
	open_text_writer(&out, fd);
	write_title_text(&out, reinterpret_cast<const unsigned char *>(utf8.data()), utf8.size(), utf8_page);
	flush_text_writer(&out);
	std::string written = contents_of(fd);
	close(fd);
	return written;
}

TEST(PageTitle, InThePagesEncodingWithEscapesAndReferences)
{
	const struct {
		std::string utf8;
		std::string shift_jis;	// the title in a Shift_JIS page
		std::string in_utf8;	// in a UTF-8 page
	} cases[] = {
	    {"Sales 2024", "Sales 2024", "Sales 2024"},
	    {"a<b>&c", "a&lt;b&gt;&amp;c", "a&lt;b&gt;&amp;c"},
	    {"売上（東京）", "\x94\x84\x8F\xE3\x81\x69\x93\x8C\x8B\x9E\x81\x6A", "売上（東京）"},
	    {"ｱ①ⅰ", "\xB1\x87\x40\xFA\x40", "ｱ①ⅰ"},
	    {"\xF0\xA0\xAE\xB7野家", "&#x20BB7;\x96\xEC\x89\xC6", "\xF0\xA0\xAE\xB7野家"},
	    {"¥100 − 5", "&#xA5;100 &#x2212; 5", "¥100 − 5"},
	    {"a\tb\nc\r", "a b c ", "a b c "},	// a tab or a line end is a blank
	    {"\x01\x7F\xC2\x85", "&#xFFFD;&#xFFFD;&#xFFFD;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},	// controls
	    {"\xFF", "&#xFFFD;", "\xEF\xBF\xBD"},			// no UTF-8
	    {"\xC0\xAF", "&#xFFFD;&#xFFFD;", "\xEF\xBF\xBD\xEF\xBF\xBD"},	// overlong
	    {"\xED\xA0\x80", "&#xFFFD;&#xFFFD;&#xFFFD;",
	     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},	// a surrogate
	    {"x\xE6\x9D", "x&#xFFFD;&#xFFFD;", "x\xEF\xBF\xBD\xEF\xBF\xBD"},	// cut short
	    {"\xF4\x90\x80\x80", "&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;",
	     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},	// past U+10FFFF
	    {"\xF4\x8F\xBF\xBF", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(title_of(c.utf8, false), c.shift_jis) << c.utf8;
		EXPECT_EQ(title_of(c.utf8, true), c.in_utf8) << c.utf8;
	}
}

} // namespace
