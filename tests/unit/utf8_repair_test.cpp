// SPDX-License-Identifier: MIT
// The repair of UTF-8 input: each maximal subpart of an ill-formed
// sequence one U+FFFD, as a browser decodes a page, a carriage return
// inside a sequence dropped; against the reference decoder on crafted
// and random text, in one call, split at every place, and through little
// room.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/utf8_input.h"
#include "reference/utf8_decode.h"

namespace {

struct Repaired {
	std::string bytes;
	std::size_t taken;
	std::size_t replaced;
};

// The input in a buffer of its own size, so that the sanitizers' build
// sees any read past it.
Repaired repair(const std::string &input, bool ends_input, std::size_t room)
{
	std::vector<unsigned char> in(input.begin(), input.end()), out(room);
	Repaired r{"", 0, 0};
	std::size_t written = repair_utf8(in.data(), in.size(), ends_input, out.data(), room, &r.taken, &r.replaced);
	EXPECT_LE(written, room);
	r.bytes.assign(reinterpret_cast<const char *>(out.data()), written);
	return r;
}

// The whole input repaired in calls of `room` bytes each, the first ones
// seeing only the bytes up to `split`, as a reader whose block ends there;
// where all that is left of them is a cut sequence, the reader reads on.
std::string repair_in_pieces(const std::string &input, std::size_t split, std::size_t room)
{
	std::string out;
	std::size_t at = 0, end = split;
	for (int calls = 0; calls < 100000; calls++) {
		Repaired r = repair(input.substr(at, end - at), end == input.size(), room);
		out += r.bytes;
		at += r.taken;
		if (at == input.size())
			return out;
		if (r.taken == 0)
			end = input.size();
	}
	ADD_FAILURE() << "no progress";
	return out;
}

std::string hex(const std::string &bytes)
{
	std::string out;
	char two[4];
	for (unsigned char b : bytes) {
		std::snprintf(two, sizeof two, "%02X ", b);
		out += two;
	}
	return out;
}

const std::string FFFD = "\xEF\xBF\xBD";

TEST(RepairUtf8, EachMaximalSubpartIsOneReplacement)
{
	const struct {
		std::string input;
		std::string output;
		std::size_t replaced;
	} cases[] = {
	    {"a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", 0},	// valid, copied
	    {"\xEF\xBF\xBD", FFFD, 0},							// U+FFFD in the input is no repair
	    {"\xC0\x80", FFFD + FFFD, 2},						// overlong: C0 begins nothing
	    {"\xE0\x80\x80", FFFD + FFFD + FFFD, 3},
	    {"\xF0\x8F\xBF\xBF", FFFD + FFFD + FFFD + FFFD, 4},
	    {"\xE3\x81" "A", FFFD + "A", 1},						// a cut sequence is one
	    {"\xF0\x9F\x98" "A", FFFD + "A", 1},
	    {"\xED\xA0\x80", FFFD + FFFD + FFFD, 3},					// a surrogate
	    {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD, 4},				// past U+10FFFF
	    {"\xF5\x80", FFFD + FFFD, 2},
	    {"\xFF\xFE", FFFD + FFFD, 2},
	    {"\x80\xBF" "a", FFFD + FFFD + "a", 2},					// lone continuations
	    {"\xC3\xA9\x80", "\xC3\xA9" + FFFD, 1},					// one too many
	    {"\xE3\x81\xE3\x81\x82", FFFD + "\xE3\x81\x82", 1},				// a lead ends the one begun
	    {"\xE3\x81", FFFD, 1},							// cut by the input's end
	    {"\xE3\r\x81\r\x82", "\xE3\x81\x82", 0},					// CR inside: dropped
	    {"\xF0\r\r\x9F\x98\r\x80", "\xF0\x9F\x98\x80", 0},
	    {"\xE3\x81\r" "A", FFFD + "A", 1},						// dropped in a subpart too
	    {"\xE3\r", FFFD, 1},
	    {"a\r\n\xE3\x81\x82\r\n", "a\r\n\xE3\x81\x82\r\n", 0},			// CR outside: kept
	    {"\xC0\r\x80", FFFD + "\r" + FFFD, 2},					// C0 begins nothing: CR outside
	    {"\x80\r", FFFD + "\r", 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(hex(c.input));
		Repaired r = repair(c.input, true, 64);
		EXPECT_EQ(r.bytes, c.output);
		EXPECT_EQ(r.taken, c.input.size());
		EXPECT_EQ(r.replaced, c.replaced);
		EXPECT_EQ(reference_repaired_utf8(c.input), c.output) << "the reference";
	}
}

TEST(RepairUtf8, StopsInFrontOfACutSequenceUnlessTheInputEnds)
{
	const struct {
		std::string input;
		std::string output;
		std::size_t taken;
	} cases[] = {
	    {"ab\xE3\x81", "ab", 2},
	    {"ab\xE3\r\x81\r", "ab", 2},
	    {"\xF0\x9F\x98", "", 0},
	    {"a\xC3", "a", 1},
	    {"\xE3\x81" "a\xE3", FFFD + "a", 3},	// ill-formed is not cut
	    {"a\r", "a\r", 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(hex(c.input));
		Repaired r = repair(c.input, false, 64);
		EXPECT_EQ(r.bytes, c.output);
		EXPECT_EQ(r.taken, c.taken);
	}
}

TEST(RepairUtf8, StopsWithLessThanFourBytesOfRoom)
{
	// Room for one sequence each time, and none below four.
	EXPECT_EQ(repair("abcdef", true, 3).bytes, "");
	Repaired r = repair("\xF0\x9F\x98\x80\xE3\x81\x82", true, 5);
	EXPECT_EQ(r.bytes, "\xF0\x9F\x98\x80");
	EXPECT_EQ(r.taken, 4u);
	r = repair("ab\xC0\xC0", true, 6);
	EXPECT_EQ(r.bytes, "ab" + FFFD);
	EXPECT_EQ(r.taken, 3u);
	EXPECT_EQ(r.replaced, 1u);
}

// Text of every kind of sequence, ill-formed and cut ones and carriage
// returns inside them among them.
std::string random_text(std::mt19937 &random, std::size_t pieces)
{
	static const char *const kinds[] = {"a",	    "\r",	    "\n",	    "\xC3\xA9",	   "\xE3\x81\x82",
					    "\xF0\x9F\x98\x80", "\xE3\x81",	    "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\x80",
					    "\xE3\r\x81\x82", "\xF4\x90\x80\x80", "\xE0\xA0\r",  "\x80",	   "\xFF"};
	constexpr unsigned KINDS = sizeof kinds / sizeof kinds[0];
	std::string text;
	for (std::size_t i = 0; i < pieces; i++) {
		unsigned pick = random() % (KINDS + 4);
		if (pick < KINDS)
			text += kinds[pick];
		else
			text += static_cast<char>(random() % 256);
	}
	return text;
}

// The repair of any text is the reference's, however the input is split
// and however little room each call has; and it is valid UTF-8.
TEST(RepairUtf8, RandomTextAsTheReferenceAtEverySplit)
{
	std::mt19937 random(11);
	for (int round = 0; round < 1500; round++) {
		std::string text = random_text(random, random() % 24);
		SCOPED_TRACE(hex(text));
		std::string expected = reference_repaired_utf8(text);
		std::vector<unsigned char> padded(expected.begin(), expected.end());
		padded.resize(expected.size() + UTF8_READ_SLACK);
		ASSERT_EQ(valid_utf8_prefix_portable(padded.data(), expected.size()), expected.size());
		ASSERT_EQ(repair(text, true, 4 * text.size() + 4).bytes, expected);
		for (std::size_t split = 0; split <= text.size(); split++) {
			ASSERT_EQ(repair_in_pieces(text, split, 1024), expected) << "split at " << split;
			ASSERT_EQ(repair_in_pieces(text, split, 4 + split % 5), expected) << "split at " << split;
		}
	}
}

}	// namespace
