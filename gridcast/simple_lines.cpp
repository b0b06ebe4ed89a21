// SPDX-License-Identifier: MIT
// The fast loop in the build's base form, and the kind of row a layout
// has.

#include "gridcast/simple_lines_steps.h"

#define BASE_FORM_FUNCTION
SIMPLE_LINES_OF_FORM(BASE_FORM_FUNCTION, BASE_FORM)
#undef BASE_FORM_FUNCTION

SimpleRowKind simple_row_kind(const RowLayout *layout)
{
	if (layout->hidden)	// -q only, and never narrow
		return HIDDEN_CELLS_ROW;
	if (layout->numbers == GROUP_PLAIN_NUMBERS)
		return layout->narrow ? NARROW_SPREADSHEET_ROW : WIDE_SPREADSHEET_ROW;
	return layout->narrow ? NARROW_PLAIN_ROW : WIDE_PLAIN_ROW;
}
