// SPDX-License-Identifier: MIT
// The figure grouped by its table of moves gives the bytes of the loop
// that groups it a comma at a time, for every count of places and every
// length of text that one grouping takes, in every form.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "gridcast/figure_grouping.h"

namespace {

using Grouping = void (*)(unsigned char, const unsigned char *, std::size_t, std::size_t, unsigned char *);

#ifdef SJISCAST_HAVE_AVX2
[[gnu::target("avx2"), gnu::flatten]] void group_figure_avx2(unsigned char sign, const unsigned char *text,
							   std::size_t n, std::size_t places, unsigned char *number)
{
	group_figure<AVX2_FORM>(sign, text, n, places, number);
}
#endif

std::vector<std::pair<std::string, Grouping>> groupings()
{
	std::vector<std::pair<std::string, Grouping>> all = {{"portable", group_figure<PORTABLE_FORM>},
							     {"base", group_figure<BASE_FORM>}};
#ifdef SJISCAST_HAVE_AVX2
	if (cpu_form_available(AVX2_FORM))
		all.push_back({"AVX2", group_figure_avx2});
#endif
	return all;
}

TEST(FigureGrouping, IsTheLoopsGroupingForEveryCountOfPlaces)
{
	std::mt19937 random(7);
	for (const auto &[name, group] : groupings()) {
		for (std::size_t places = 0; places <= MOST_GROUPED_PLACES; places++) {
			for (std::size_t n = places; n + commas_for(places) <= GROUPED_BYTES; n++) {
				unsigned char text[2 * GROUPED_BYTES + NUMBER_SLACK];
				for (unsigned char &b : text)
					b = static_cast<unsigned char>('0' + random() % 10);
				if (n > places)
					text[places] = '.';
				text[n] = ',';	// what follows the field
				unsigned char expected[GROUPED_BYTES + 2 * NUMBER_SLACK];
				unsigned char grouped[GROUPED_BYTES + 2 * NUMBER_SLACK];
				group_thousands('-', text, n, places, false, expected);
				group('-', text, n, places, grouped);
				const std::size_t length = 1 + n + commas_for(places);
				SCOPED_TRACE(name + ": " + std::to_string(places) + " places of " + std::to_string(n));
				EXPECT_EQ(std::string(grouped, grouped + length), std::string(expected, expected + length));
			}
		}
	}
}

} // namespace
