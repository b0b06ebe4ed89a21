// SPDX-License-Identifier: MIT
// The columns that a step tells agree with the table of display_width.h
// for every code point of one, two and three bytes, at the step's first
// place and its last, in every form; a step never tells a character of no
// columns, nor U+200D, which joins the one behind it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/display_width.h"
#include "common/utf8_step_columns.h"

namespace {

using StepColumns = Utf8StepColumns (*)(const unsigned char *);

#ifdef SJISCAST_HAVE_AVX2
[[gnu::target("avx2"), gnu::flatten]] Utf8StepColumns avx2_step_columns(const unsigned char *p)
{
	return utf8_step_columns<AVX2_FORM>(p);
}
#endif

std::vector<std::pair<std::string, StepColumns>> forms()
{
	std::vector<std::pair<std::string, StepColumns>> all = {{"portable", utf8_step_columns<PORTABLE_FORM>},
								{"base", utf8_step_columns<BASE_FORM>}};
#ifdef SJISCAST_HAVE_AVX2
	if (cpu_form_available(AVX2_FORM))
		all.push_back({"AVX2", avx2_step_columns});
#endif
	return all;
}

std::size_t encode(std::uint32_t c, unsigned char *out)
{
	if (c < 0x80) {
		out[0] = static_cast<unsigned char>(c);
		return 1;
	}
	if (c < 0x800) {
		out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
		out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
		return 2;
	}
	out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
	out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
	out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
	return 3;
}

TEST(Utf8StepColumns, AgreeWithTheTableForEveryCodePointUpToFFFF)
{
	for (const auto &[name, step_columns] : forms()) {
		for (std::size_t at : {std::size_t{0}, STEP - 1}) {
			std::size_t told = 0;
			for (std::uint32_t c = 0; c <= 0xFFFF; c++) {
				if (c >= 0xD800 && c <= 0xDFFF)
					continue;
				unsigned char step[STEP + 8];
				std::fill(step, step + sizeof step, static_cast<unsigned char>('a'));
				const std::size_t n = encode(c, step + at);
				const Utf8StepColumns got = step_columns(step);
				const unsigned bit = 1u << at;
				const int classes = ((got.one & bit) != 0) + ((got.two & bit) != 0) + ((got.other & bit) != 0);
				SCOPED_TRACE(name + " at " + std::to_string(at) + ": U+" + std::to_string(c));
				ASSERT_EQ(classes, 1);
				for (std::size_t k = 1; k < n && at + k < STEP; k++)
					ASSERT_EQ((got.one | got.two | got.other) >> (at + k) & 1, 0u);	// inside the character
				if ((got.other & bit) != 0)
					continue;
				told++;
				ASSERT_NE(c, ZERO_WIDTH_JOINER);
				ASSERT_EQ(code_point_columns(c), (got.two & bit) != 0 ? 2u : 1u);
			}
			EXPECT_GT(told, 20000u);	// the ideographs, kana and the forms at least
		}
	}
}

} // namespace
