// SPDX-License-Identifier: MIT
// The byte searches: the forms a build uses agree with the portable ones
// on every length and every position of the byte they look for.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_search.h"
#include "common/sjis.h"

namespace {

// A buffer of n bytes of `fill` with slack behind it, as the blocks have.
std::vector<unsigned char> buffer(std::size_t n, unsigned char fill)
{
	std::vector<unsigned char> b(n + 64, 0xEE);
	std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n), fill);
	return b;
}

TEST(ByteSearch, FindsTheFirstOfFiveAtEveryPlace)
{
	for (std::size_t n = 0; n < 70; n++) {
		for (std::size_t at = 0; at <= n; at++) {
			for (unsigned char hit : {',', '"', '\r', '\n', '\0'}) {
				std::vector<unsigned char> b = buffer(n, 'x');
				if (at < n)
					b[at] = hit;
				const unsigned char *end = b.data() + n;
				const unsigned char *found = find_first_of5(b.data(), end, ',', '"', '\r', '\n', 0);
				EXPECT_EQ(found, b.data() + at) << n << " " << at;
				EXPECT_EQ(found, find_first_of5_portable(b.data(), end, ',', '"', '\r', '\n', 0));
			}
		}
	}
}

TEST(ByteSearch, SpansStopAtTheFirstOtherByte)
{
	for (std::size_t n = 0; n < 70; n++) {
		for (std::size_t stop = 0; stop <= n; stop++) {
			std::vector<unsigned char> spaces = buffer(n, ' ');
			std::vector<unsigned char> digits = buffer(n, '7');
			std::vector<unsigned char> pairs = buffer(n, 0x81);
			for (std::size_t i = 1; i < n; i += 2)
				pairs[i] = 0x40;
			if (stop < n) {
				spaces[stop] = 'x';
				digits[stop] = stop % 2 ? '/' : ':';	// the bytes on either side of the digits
				pairs[stop] = 0x41;
			}
			EXPECT_EQ(span_of_byte(spaces.data(), spaces.data() + n, ' '), stop);
			EXPECT_EQ(span_of_digits(digits.data(), digits.data() + n), stop);
			EXPECT_EQ(span_of_pair(pairs.data(), pairs.data() + n, 0x81, 0x40), stop / 2);
			EXPECT_EQ(span_of_pair(pairs.data(), pairs.data() + n, 0x81, 0x40),
				  span_of_pair_portable(pairs.data(), pairs.data() + n, 0x81, 0x40));
		}
	}
}

TEST(ByteSearch, PlainAsciiEndsAtEveryByteThatMatters)
{
	for (int b = 0; b < 256; b++) {
		for (std::size_t at = 0; at < 32; at++) {
			std::vector<unsigned char> text = buffer(32, 'x');
			text[at] = static_cast<unsigned char>(b);
			bool stops = b <= '\r' || b == ',' || b == '"' || b >= 0x80;
			EXPECT_EQ(span_of_plain32(text.data()), stops ? at : 32) << b << " at " << at;
			EXPECT_EQ(span_of_plain32(text.data()), span_of_plain32_portable(text.data()));
		}
	}
}

TEST(ByteSearch, CopyAndFindSeesEveryByteAtOrBelowItsLimit)
{
	std::vector<unsigned char> in(32);
	std::vector<unsigned char> out(32);
	for (int b = 0; b < 256; b++) {
		for (std::size_t at = 0; at < 32; at++) {
			std::fill(in.begin(), in.end(), 'x');
			in[at] = static_cast<unsigned char>(b);
			unsigned mask = copy32_and_find(in.data(), out.data(), 0x0D, 0x40);
			bool hit = b <= 0x0D || b == 0x40;
			EXPECT_EQ(mask, hit ? 1u << at : 0u) << b << " at " << at;
			EXPECT_EQ(out, in);
			EXPECT_EQ(mask, copy32_and_find_portable(in.data(), out.data(), 0x0D, 0x40));
			EXPECT_EQ(lowest_bit(1u << at), at);
		}
	}
}

TEST(Sjis, LeadBytesAndCharacterStarts)
{
	for (int b = 0; b < 256; b++)
		EXPECT_EQ(is_sjis_lead_byte(static_cast<unsigned char>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) << b;
	// 93 FA 96 7B: the 96 begins a character, the FA does not.
	const unsigned char text[] = {0x93, 0xFA, 0x96, 0x7B, 0x81};
	EXPECT_FALSE(begins_double_byte(text, text + 1));
	EXPECT_TRUE(begins_double_byte(text, text + 2));
	EXPECT_TRUE(ends_in_open_lead(text, text + 1));
	EXPECT_FALSE(ends_in_open_lead(text, text + 2));
	EXPECT_TRUE(ends_in_open_lead(text, text + 5));	// the lone 81 at the end
}

} // namespace
