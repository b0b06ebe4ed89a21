// SPDX-License-Identifier: MIT
// The print size of a page's table (-w): the columns' widths are known
// from the parameter file before the page's head is written, so the head
// can set a print font and the paper's side such that a row fits the
// width of an A4 sheet, the table whole on every printed page.
//
// Every cell is its width in half-width columns of a fixed-width font, each
// half an em, with a quarter of an em of padding on either side and a
// pixel of border between cells. The largest size is the usual print size;
// a table that fits a portrait sheet at that size is printed so, and any
// other on its side, as large as fits but no smaller than a size that is
// still legible. A table too wide even for that is printed on its side at
// the least size, and its page says so.

#ifndef GRIDCAST_PRINT_FIT_H
#define GRIDCAST_PRINT_FIT_H

#include "gridcast/table_row.h"

constexpr unsigned PRINT_FONT_MOST = 100;	// tenths of a point: 10 pt
constexpr unsigned PRINT_FONT_LEAST = 60;	// 6 pt
constexpr unsigned PAGE_MARGIN_MM = 10;	// on every side of the sheet

struct PrintFit {
	unsigned font_tenths;	// the print font size, in tenths of a point
	bool landscape;		// the sheet on its side
	bool too_wide;		// a row is wider than the sheet on its side at the least size
};

PrintFit fit_table_to_paper(const RowLayout *layout);

#endif
