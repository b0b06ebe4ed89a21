// SPDX-License-Identifier: MIT
// The valid UTF-8 prefix, in each form the build has, against the
// reference walk: every class of ill-formed sequence, every pair and run
// of telling bytes at a wide step's start and across its edge, random
// text, and every length at every offset so that each form's last bytes
// are covered. The bytes behind the text are ones that would change the
// answer if a form used them: continuation bytes that would finish a cut
// sequence and go on as ASCII, and ASCII that would lengthen a valid text.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/utf8_input.h"
#include "reference/utf8_decode.h"

namespace {

struct Form {
	const char *name;
	std::size_t (*prefix)(const unsigned char *, std::size_t);
};

std::vector<Form> forms()
{
	std::vector<Form> all = {{"portable", valid_utf8_prefix_portable}};
#ifdef SJISCAST_HAVE_AVX2
	if (cpu_form_available(AVX2_FORM))
		all.push_back({"avx2", valid_utf8_prefix_avx2});
#endif
	return all;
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

// What lies behind the text: these bytes, then the last one again.
const std::string SLACK_FILLS[] = {"a", "\x80", "\x80" "a", "\x80\x80" "a", "\x80\x80\x80" "a", "a\x80"};

// The form's answer on the bytes at `offset` in a buffer, the slack
// behind them filled with `fill`.
std::size_t prefix_of(const Form &form, const std::string &bytes, const std::string &fill, std::size_t offset = 0)
{
	std::vector<unsigned char> buffer(offset + bytes.size() + UTF8_READ_SLACK, static_cast<unsigned char>(fill.back()));
	std::memcpy(buffer.data() + offset, bytes.data(), bytes.size());
	std::memcpy(buffer.data() + offset + bytes.size(), fill.data(), fill.size());
	return form.prefix(buffer.data() + offset, bytes.size());
}

void expect_as_reference(const std::string &bytes, std::size_t offset = 0)
{
	std::size_t expected = reference_valid_utf8_prefix(bytes);
	for (const Form &form : forms()) {
		for (const std::string &fill : SLACK_FILLS) {
			ASSERT_EQ(prefix_of(form, bytes, fill, offset), expected)
				<< form.name << ", slack of " << hex(fill) << "..., offset " << offset;
		}
	}
}

TEST(ValidUtf8Prefix, EndsInFrontOfEachIllFormedClass)
{
	const struct {
		std::string bytes;
		std::size_t valid;
	} cases[] = {
	    {"", 0},
	    {"plain ASCII", 11},
	    {"a\xC3\xA9", 3},				// é
	    {"\xE3\x81\x82\xE6\xBC\xA2", 6},		// あ漢
	    {"\xF0\x9F\x98\x80", 4},			// 😀
	    {"\xF4\x8F\xBF\xBF", 4},			// U+10FFFF
	    {"\xEF\xBF\xBD", 3},			// U+FFFD as it stands
	    {"a\xC0\x80", 1},				// overlong of two bytes
	    {"a\xC1\xBF", 1},
	    {"a\xE0\x80\x80", 1},			// overlong of three
	    {"a\xE0\x9F\xBF", 1},
	    {"\xE0\xA0\x80", 3},			// U+0800, the least of three
	    {"a\xF0\x80\x80\x80", 1},			// overlong of four
	    {"a\xF0\x8F\xBF\xBF", 1},
	    {"\xF0\x90\x80\x80", 4},			// U+10000
	    {"a\xED\xA0\x80", 1},			// surrogates
	    {"a\xED\xBF\xBF", 1},
	    {"\xED\x9F\xBF", 3},			// U+D7FF
	    {"a\xF4\x90\x80\x80", 1},			// past U+10FFFF
	    {"a\xF5\x80\x80\x80", 1},
	    {"a\xF7\xBF\xBF\xBF", 1},
	    {"a\xF8\x88\x80\x80\x80", 1},		// F5-FF begin nothing
	    {"a\xFF", 1},
	    {"a\xFE", 1},
	    {"a\x80" "b", 1},				// a lone continuation
	    {"\xBF", 0},
	    {"\xE3\x81\x82\x80", 3},			// one continuation too many
	    {"\xC3\xA9\xBF", 2},
	    {"a\xC3", 1},				// cut by the end
	    {"a\xE3\x81", 1},
	    {"a\xF0\x9F\x98", 1},
	    {"\xE3\x81" "a", 0},			// cut inside
	    {"\xE3" "a", 0},
	    {"\xF0\x9F\x98\xE3\x81\x82", 0},
	    {"\xE3\r\x81\x82", 0},			// a carriage return inside a sequence
	    {"\xE3\x81\x82\r\n", 5},			// and outside one
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(hex(c.bytes));
		ASSERT_EQ(reference_valid_utf8_prefix(c.bytes), c.valid) << "the reference";
		for (std::size_t offset : {0, 5, 61, 62, 63})	// the text across a step's edge too
			expect_as_reference(std::string(offset, 'x') + c.bytes);
	}
}

// Bytes of every class a form tells apart: ASCII and CR, continuation
// bytes at the edges of each range the second byte may lie in, and each
// kind of first byte.
const unsigned char TELLING[] = {0x00, 0x0D, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
				 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4,
				 0xF5, 0xF7, 0xF8, 0xFF};

TEST(ValidUtf8Prefix, EveryPairAndEveryRunOfFourTellingBytesAtAStepEdge)
{
	std::vector<Form> all = forms();
	std::vector<unsigned char> buffer(256 + UTF8_READ_SLACK);
	auto check = [&](const unsigned char *bytes, std::size_t count, std::size_t at, std::size_t n) {
		std::memset(buffer.data(), 'x', buffer.size());
		std::memcpy(buffer.data() + at, bytes, count);
		std::string text(reinterpret_cast<const char *>(buffer.data()), n);
		std::size_t expected = reference_valid_utf8_prefix(text);
		for (const Form &form : all)
			ASSERT_EQ(form.prefix(buffer.data(), n), expected) << form.name << " " << hex(text.substr(at, count))
									    << "at " << at << " of " << n;
	};
	// Every pair of bytes, behind ASCII, at a step's start, across its
	// edge, and at the end (so cut).
	for (unsigned first = 0; first < 256; first++) {
		for (unsigned second = 0; second < 256; second++) {
			const unsigned char pair[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
			for (std::size_t at : {0, 63, 126})
				check(pair, 2, at, 128);
		}
	}
	for (unsigned char a : TELLING)
		for (unsigned char b : TELLING)
			for (unsigned char c : TELLING)
				for (unsigned char d : TELLING) {
					const unsigned char four[4] = {a, b, c, d};
					for (std::size_t at : {0, 62, 124})
						check(four, 4, at, 128);
				}
}

// Text made of every kind of sequence, and now and then a byte of any
// value, so that random text is mostly valid, as real text is, and breaks
// at every kind of place.
std::string random_text(std::mt19937 &random, std::size_t pieces)
{
	static const char *const kinds[] = {"a", "ab c", "\r\n", "\xC3\xA9", "\xE3\x81\x82", "\xE6\xBC\xA2",
					    "\xEF\xBD\xB6", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"};
	std::string text;
	for (std::size_t i = 0; i < pieces; i++) {
		unsigned pick = random() % 24;
		if (pick < 10)
			text += kinds[pick];
		else if (pick < 20)
			text += std::string(random() % 40, 'x');
		else
			text += static_cast<char>(random() % 256);
	}
	return text;
}

TEST(ValidUtf8Prefix, RandomTextAsTheReference)
{
	std::mt19937 random(7);
	for (int round = 0; round < 3000; round++) {
		std::string text = random_text(random, random() % 60);
		SCOPED_TRACE(hex(text));
		expect_as_reference(text, random() % 64);
	}
}

// A text of every kind of sequence, whole, at every length and offset:
// each form's last bytes and its steps' edges meet every place of it.
TEST(ValidUtf8Prefix, EveryLengthAtEveryOffset)
{
	std::string text;
	for (int i = 0; i < 6; i++)
		text += "ASCII text \xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97 \xC3\xA9\xF0\x9F\x98\x80\xEF\xBD\xB6\r\n";
	std::vector<Form> all = forms();
	for (const std::string &fill : SLACK_FILLS) {
		for (std::size_t offset = 0; offset < 64; offset++) {
			for (std::size_t n = 0; n <= text.size(); n++) {
				std::size_t expected = reference_valid_utf8_prefix(text.substr(0, n));
				for (const Form &form : all)
					ASSERT_EQ(prefix_of(form, text.substr(0, n), fill, offset), expected)
						<< form.name << " at offset " << offset << ", " << n << " bytes";
			}
		}
	}
}

// One bad byte at every place of a long valid text: found exactly, in
// any step.
TEST(ValidUtf8Prefix, AnIllFormedByteAtEveryPlace)
{
	std::string text;
	for (int i = 0; i < 10; i++)
		text += "\xE3\x81\x82\xE6\xBC\xA2 kana \xF0\x9F\x98\x80";
	for (std::size_t at = 0; at < text.size(); at++) {
		for (char bad : {'\x80', '\xFF', '\xE3', 'a'}) {
			std::string broken = text;
			broken[at] = bad;
			SCOPED_TRACE(at);
			expect_as_reference(broken);
		}
	}
}

}	// namespace
