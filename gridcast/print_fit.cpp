// SPDX-License-Identifier: MIT

#include "gridcast/print_fit.h"

namespace {

constexpr double POINTS_PER_MM = 72 / 25.4;
constexpr double BORDER_POINTS = 0.75;	// a CSS pixel
// What a row may take of the sheet's width between its margins: a little
// less than all, so that a font whose widths round up still fits.
constexpr double USABLE = 0.98;

// The width between the margins of an A4 sheet of `side_mm`, in points.
double width_between_margins(unsigned side_mm)
{
	return (side_mm - 2.0 * PAGE_MARGIN_MM) * POINTS_PER_MM * USABLE;
}

// The largest font, in tenths of a point, at which a row of `ems` ems and
// `borders` pixels of border fits `width` points.
unsigned fitting_font(double ems, int borders, double width)
{
	double points = (width - borders * BORDER_POINTS) / ems;
	if (points <= 0)
		return 0;
	double tenths = points * 10;
	return tenths >= PRINT_FONT_MOST ? PRINT_FONT_MOST : static_cast<unsigned>(tenths);
}

} // namespace

PrintFit fit_table_to_paper(const RowLayout *layout)
{
	double ems = 0;
	int cells = 0;
	for (int i = 0; i < layout->cell_count; i++) {
		if (layout->cells[i].kind == HIDDEN_CELL)
			continue;
		ems += (static_cast<double>(layout->cells[i].width) + 1) / 2;	// the text and its padding
		cells++;
	}
	if (cells == 0)
		return {PRINT_FONT_MOST, false, false};
	const int borders = cells + 1;
	if (fitting_font(ems, borders, width_between_margins(210)) == PRINT_FONT_MOST)
		return {PRINT_FONT_MOST, false, false};
	unsigned landscape = fitting_font(ems, borders, width_between_margins(297));
	if (landscape < PRINT_FONT_LEAST)
		return {PRINT_FONT_LEAST, true, true};
	return {landscape, true, false};
}
