// SPDX-License-Identifier: MIT
// The print size of a table from its columns' widths: portrait at the
// usual size where a row fits, else on its side as large as fits, down to
// the least size, and past that told as too wide.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridcast/print_fit.h"

namespace {

RowLayout layout;

// The fit of a table whose columns have these letters and widths.
PrintFit fit_of(const std::string &letters, const std::vector<int> &widths, bool spreadsheet = false)
{
	ColumnTable table = {};
	for (std::size_t i = 0; i < widths.size(); i++) {
		table.type_letters[i] = static_cast<unsigned char>(letters[i]);
		table.widths[i] = static_cast<std::int16_t>(widths[i]);
	}
	table.count = static_cast<int>(widths.size());
	build_row_layout(&table, TEXT_BLOCK_SIZE, WEB_MARKUP, spreadsheet, SHIFT_JIS_MODEL, &layout);
	return fit_table_to_paper(&layout);
}

TEST(PrintFit, PortraitAtTheUsualSizeElseOnItsSideDownToTheLeast)
{
	const struct {
		std::string letters;
		std::vector<int> widths;
		bool spreadsheet;
		unsigned font_tenths;
		bool landscape;
		bool too_wide;
	} cases[] = {
	    {"CN", {5, 9}, false, 100, false, false},
	    {"C", {104}, false, 100, false, false},	// 52.5 em at 10 pt: just within the portrait sheet
	    {"C", {105}, false, 100, true, false},	// 53 em: the sheet on its side, still 10 pt
	    // A 13-column export of 164 bytes: 88.5 em, 8.5 pt on its side.
	    {"CCNNNCCCNNCCN", {7, 20, 7, 9, 11, 24, 10, 16, 6, 10, 12, 20, 12}, false, 85, true, false},
	    // 126.5 em fits at 6 pt, 127 em does not.
	    {"CCCCCCCCCC", {24, 24, 24, 24, 24, 24, 24, 24, 24, 27}, false, 60, true, false},
	    {"CCCCCCCCCC", {24, 24, 24, 24, 24, 24, 24, 24, 24, 28}, false, 60, true, true},
	    {std::string(40, 'C'), std::vector<int>(40, 8), false, 60, true, true},
	    {"CX", {104, 30000}, true, 100, false, false},	// a hidden column takes no room
	    {"X", {500}, true, 100, false, false},		// nor does a table of none
	    {"XN", {500, 9}, false, 100, false, false},	// nor an ignored column without -q
	};
	for (const auto &c : cases) {
		PrintFit fit = fit_of(c.letters, c.widths, c.spreadsheet);
		EXPECT_EQ(fit.font_tenths, c.font_tenths) << c.letters;
		EXPECT_EQ(fit.landscape, c.landscape) << c.letters;
		EXPECT_EQ(fit.too_wide, c.too_wide) << c.letters;
	}
}

} // namespace
