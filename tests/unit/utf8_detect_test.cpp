// SPDX-License-Identifier: MIT
// Telling UTF-8 input from Shift-JIS by its first bytes: crafted cases,
// and the bundled Shift-JIS examples, as they are and converted to UTF-8,
// cut at every length of their first kilobytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/sjis_unicode.h"
#include "common/utf8_input.h"

namespace {

// The bytes in a buffer of their own size, so that the sanitizers' build
// sees any read past them.
bool detect(const std::string &bytes, bool cut)
{
	std::vector<unsigned char> in(bytes.begin(), bytes.end());
	return looks_like_utf8(in.data(), in.size(), cut);
}

TEST(LooksLikeUtf8, CraftedFirstBytes)
{
	const struct {
		std::string bytes;
		bool whole;	// when these bytes are all the input
		bool cut;	// when more input follows them
		const char *why;
	} cases[] = {
	    {"", false, false, "nothing"},
	    {"plain ASCII,1234\r\n", false, false, "ASCII alone could be either"},
	    {"\xC3\xBD", false, false, "Shift-JIS ﾃｽ: valid two-byte UTF-8 by chance"},
	    {"\xC3\xBD\xC4", false, false, "Shift-JIS ﾃｽﾄ: C4 cut at the end"},
	    {"caf\xC3\xA9", false, false, "UTF-8 of two bytes only"},
	    {"\xE3\x81\x82", true, true, "あ"},
	    {"name,\xE6\xBC\xA2\xE5\xAD\x97\r\n", true, true, "漢字 in a record"},
	    {"\xF0\x9F\x98\x80", true, true, "a sequence of four"},
	    {"\xEF\xBB\xBF" "a,b", true, true, "a byte-order mark is one of three"},
	    {"\xE3\x81\x82\xE3\x81", false, true, "あ, then a sequence the end cuts"},
	    {"\xE3\x81", false, false, "only a cut sequence"},
	    {"\xE3\x81\x82\xE3" "a", false, false, "a sequence cut inside"},
	    {"\xE3\x81\x82\x80", false, false, "a stray continuation byte"},
	    {"\xE3\r\x81\x82\r\n", true, true, "a carriage return inside a sequence is dropped"},
	    {"\x8A\xBF\x8E\x9A", false, false, "Shift-JIS 漢字"},
	    {"\x82\xA0\x82\xA2", false, false, "Shift-JIS あい"},
	    {"\xE3\x81\x81\x40", true, true, "Shift-JIS 縺 and a full-width space happen to spell ぁ@"},
	    {"\xE3\x81\x81\x40\x8A\xBF", false, false, "but what follows them does not go on"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.why);
		EXPECT_EQ(detect(c.bytes, false), c.whole);
		EXPECT_EQ(detect(c.bytes, true), c.cut);
	}
}

std::string read_example(const char *name)
{
	std::ifstream in(std::string(SJISCAST_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text as a browser decodes Shift_JIS, in UTF-8.
std::string utf8_of_sjis(const std::string &sjis)
{
	PORTABLE_UTF8_CONVERSION.prepare();
	std::vector<unsigned char> from(sjis.begin(), sjis.end());
	from.resize(sjis.size() + STEP);
	std::vector<unsigned char> to(utf8_room(sjis.size()) + STEP);
	unsigned char held = 0;
	std::size_t n = PORTABLE_UTF8_CONVERSION.convert(from.data(), sjis.size(), &held, to.data());
	n += finish_sjis_to_utf8(&held, to.data() + n);
	return std::string(to.begin(), to.begin() + static_cast<std::ptrdiff_t>(n));
}

// The examples are Shift-JIS however much of them is read; in UTF-8 they
// are UTF-8 from their first kana on, wherever the bytes read end.
TEST(LooksLikeUtf8, TheExamplesInShiftJisAndInUtf8)
{
	for (const char *name : {"export.csv", "sales.csv", "notice.txt"}) {
		SCOPED_TRACE(name);
		std::string sjis = read_example(name);
		ASSERT_GT(sjis.size(), 100u) << "the example could not be read";
		std::string utf8 = utf8_of_sjis(sjis);
		EXPECT_FALSE(detect(sjis, false));
		EXPECT_TRUE(detect(utf8, false));
		std::size_t first_kana = 0;
		while (static_cast<unsigned char>(utf8[first_kana]) < 0xE0)
			first_kana++;
		for (std::size_t n = 1; n <= 2048 && n <= utf8.size(); n++) {
			ASSERT_FALSE(detect(sjis.substr(0, n), true)) << n << " bytes of Shift-JIS";
			ASSERT_EQ(detect(utf8.substr(0, n), true), n >= first_kana + 3) << n << " bytes of UTF-8";
		}
	}
}

}	// namespace
