// SPDX-License-Identifier: MIT
// The masks of the wide steps agree with their portable forms on every
// byte value at every place of a step, and mean what they say.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_search.h"
#include "common/character_model.h"

namespace {

// Each primitive, the build's form and the portable one, on the step at p.
void expect_forms_agree(const unsigned char *p)
{
	// Here find32 runs with three thresholds, since a byte at or below `low` counts as found as
	// well as the two bytes named.
	for (unsigned char low : {0x00, 0x0D, 0x20}) {
		EXPECT_EQ(find32(p, low, ',', '"'), find32<PORTABLE_FORM>(p, low, ',', '"'));
		// Passing 0x40 twice leaves a single value to look for beside the threshold.
		EXPECT_EQ(find32(p, low, 0x40, 0x40), find32<PORTABLE_FORM>(p, low, 0x40, 0x40));
	}
	for (unsigned char b : {0x00, 0x20, 0x40, 0x81, 0xFF})
		EXPECT_EQ(equal32(p, b), equal32<PORTABLE_FORM>(p, b));
	EXPECT_EQ(pairs32(p, 0x81, 0x40), pairs32<PORTABLE_FORM>(p, 0x81, 0x40));
	EXPECT_EQ(range32(p, '0', '9'), range32<PORTABLE_FORM>(p, '0', '9'));
	EXPECT_EQ(range32(p, 0x81, 0x9F), range32<PORTABLE_FORM>(p, 0x81, 0x9F));
	EXPECT_EQ(high32(p), high32<PORTABLE_FORM>(p));
	EXPECT_EQ(leads32(p), leads32<PORTABLE_FORM>(p));
	EXPECT_EQ(escapes32(p), escapes32<PORTABLE_FORM>(p));
	unsigned char copy[STEP];
	// The combined copy and search must give the mask of a plain find32 with the same arguments.
	EXPECT_EQ(copy32_and_find(p, copy, 0x0D, 0x40, 0x40), find32<PORTABLE_FORM>(p, 0x0D, 0x40, 0x40));
	// Built from pointer ranges, the strings hold all STEP bytes, zeros included, so a NUL does
	// not end the comparison early.
	EXPECT_EQ(std::string(copy, copy + STEP), std::string(p, p + STEP));
}

// Every 32-byte mask of a form on the step at p, to hold one form's
// against another's.
struct Masks32 {
	// Three thresholds times two pairs of searched bytes; expect_same_masks loops to the same 6,
	// and to 5 for `equal`, so the sizes must change together.
	unsigned found[6];
	unsigned equal[5];
	unsigned pairs, digits, leads_range, high, leads, escapes, copied_found;
	unsigned char copy[STEP];
};

template <CpuForm form> inline Masks32 masks32_of(const unsigned char *p)
{
	Masks32 m = {};
	int k = 0;
	for (unsigned char low : {0x00, 0x0D, 0x20}) {
		m.found[k++] = find32<form>(p, low, ',', '"');
		m.found[k++] = find32<form>(p, low, 0x40, 0x40);
	}
	k = 0;
	for (unsigned char b : {0x00, 0x20, 0x40, 0x81, 0xFF})
		m.equal[k++] = equal32<form>(p, b);
	m.pairs = pairs32<form>(p, 0x81, 0x40);
	m.digits = range32<form>(p, '0', '9');
	m.leads_range = range32<form>(p, 0x81, 0x9F);
	m.high = high32<form>(p);
	m.leads = leads32<form>(p);
	m.escapes = escapes32<form>(p);
	m.copied_found = copy32_and_find<form>(p, m.copy, 0x0D, 0x40, 0x40);
	return m;
}

#ifdef SJISCAST_HAVE_AVX2
// The target attribute allows AVX2 instructions in this function alone, and flatten pulls the
// template's calls into it. Call it only once cpu_form_available(AVX2_FORM) has said yes.
[[gnu::target("avx2"), gnu::flatten]] Masks32 avx2_masks32_of(const unsigned char *p)
{
	return masks32_of<AVX2_FORM>(p);
}
#endif

void expect_same_masks(const Masks32 &a, const Masks32 &b)
{
	for (int k = 0; k < 6; k++)
		EXPECT_EQ(a.found[k], b.found[k]);
	for (int k = 0; k < 5; k++)
		EXPECT_EQ(a.equal[k], b.equal[k]);
	EXPECT_EQ(a.pairs, b.pairs);
	EXPECT_EQ(a.digits, b.digits);
	EXPECT_EQ(a.leads_range, b.leads_range);
	EXPECT_EQ(a.high, b.high);
	EXPECT_EQ(a.leads, b.leads);
	EXPECT_EQ(a.escapes, b.escapes);
	EXPECT_EQ(a.copied_found, b.copied_found);
	EXPECT_EQ(std::string(a.copy, a.copy + STEP), std::string(b.copy, b.copy + STEP));
}

TEST(StepMasks, AgreeWithThePortableFormsOnEveryByteAtEveryPlace)
{
	// The fills give the byte under test neighbours it can pair with: 0x40 at place 5 among 0x81
	// makes a pair at 4 and 5, and 0x81 at place 5 among 0x40 makes one at 5 and 6.
	for (unsigned char fill : {'x', '\x81', '\x40', ' '}) {
		// The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
		// would not end.
		for (int b = 0; b < 256; b++) {
			for (std::size_t at = 0; at < STEP; at++) {
				std::vector<unsigned char> step(STEP, fill);
				step[at] = static_cast<unsigned char>(b);
				SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(at) + " among " +
					     std::to_string(static_cast<unsigned char>(fill)));
				expect_forms_agree(step.data());
#ifdef SJISCAST_HAVE_AVX2
				if (cpu_form_available(AVX2_FORM))
					expect_same_masks(avx2_masks32_of(step.data()), masks32_of<PORTABLE_FORM>(step.data()));
#endif
			}
		}
	}
}

TEST(StepMasks, PortableFormsMeanWhatTheySay)
{
	std::vector<unsigned char> step(STEP);
	for (std::size_t i = 0; i < STEP; i++)
		step[i] = static_cast<unsigned char>(i * 8 + 3);	// 03 0B 13 ... FB
	for (unsigned i = 0; i < STEP; i++) {
		unsigned bit = 1u << i;
		unsigned char b = step[i];
		// With these values the mask has bits 0 and 1 (03 and 0B, under the threshold), 5 (2B) and
		// 8 (43).
		EXPECT_EQ((find32<PORTABLE_FORM>(step.data(), 0x0D, 0x2B, 0x43) & bit) != 0, b <= 0x0D || b == 0x2B || b == 0x43);
		EXPECT_EQ((equal32<PORTABLE_FORM>(step.data(), 0x43) & bit) != 0, b == 0x43);
		EXPECT_EQ((range32<PORTABLE_FORM>(step.data(), '0', '9') & bit) != 0, b >= '0' && b <= '9');
		EXPECT_EQ((high32<PORTABLE_FORM>(step.data()) & bit) != 0, b >= 0x80);
		EXPECT_EQ((leads32<PORTABLE_FORM>(step.data()) & bit) != 0, is_sjis_lead_byte(b));
		// None of the step's values is <, > or &, so this only shows that nothing is marked
		// wrongly; `markup` below has the bytes that must be.
		EXPECT_EQ((escapes32<PORTABLE_FORM>(step.data()) & bit) != 0, b == '<' || b == '>' || b == '&');
	}
	// Place 4 is a 40 after another 40 and place 5 an 81 before another 81, so neither is in a
	// pair.
	const unsigned char pattern[STEP] = {0x81, 0x40, 0x81, 0x40, 0x40, 0x81, 0x81, 0x40};
	EXPECT_EQ(pairs32<PORTABLE_FORM>(pattern, 0x81, 0x40) & 0xFF, 0xCFu);	// places 0 to 3, 6 and 7
	// '<' ^ 2 is '>', which must be marked, while '&' ^ 1 is 0x27, one bit away from '&', which
	// must not.
	const unsigned char markup[STEP] = {'<', 'b', '>', '&', '=', ';', '<' ^ 2, '&' ^ 1};
	EXPECT_EQ(escapes32<PORTABLE_FORM>(markup), 0x4Du);	// <, > and & at places 0, 2, 3 and 6
}

TEST(StepMasks, LowBitCounts)
{
	EXPECT_EQ(low_zeros(0), STEP);
	EXPECT_EQ(low_ones(~0u), STEP);
	for (unsigned i = 0; i < STEP; i++) {
		EXPECT_EQ(lowest_bit(1u << i), i);
		EXPECT_EQ(low_zeros(1u << i), i);
		// A mask of i ones from the bottom: i = 5 gives 0x1F, and i = 0 gives 0, which has no low
		// ones.
		EXPECT_EQ(low_ones((1u << i) - 1), i);
	}
}

TEST(Sjis, LeadBytesAndCharacterStarts)
{
	for (int b = 0; b < 256; b++)
		EXPECT_EQ(is_sjis_lead_byte(static_cast<unsigned char>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) << b;
	// 93 FA 96 7B: the 96 begins a character, the FA does not.
	const unsigned char text[] = {0x93, 0xFA, 0x96, 0x7B, 0x81};
	EXPECT_TRUE(ends_in_open_lead(text, text + 1));
	// FA has a lead byte's value but is the second byte of 93 FA, so looking at the last byte
	// alone would give the wrong answer.
	EXPECT_FALSE(ends_in_open_lead(text, text + 2));
	EXPECT_TRUE(ends_in_open_lead(text, text + 5));	// the lone 81 at the end
}

} // namespace
