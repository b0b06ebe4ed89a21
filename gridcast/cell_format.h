// SPDX-License-Identifier: MIT
// Turning the fields of a line into cells of exactly their columns' widths,
// straight from the input block into the row. Each scan takes the bytes of
// its field from p on, and returns where it stopped: at the end of the
// block, or behind the comma, line feed or NUL that it handled.

#ifndef GRIDCAST_CELL_FORMAT_H
#define GRIDCAST_CELL_FORMAT_H

#include "gridcast/table_scan.h"

// A character field: double quotes group commas into it and are dropped; a
// double-byte character is taken whole, so its second byte is never a
// comma or a quote. Its bytes go straight into the cell, whose template is
// already blank; a cut that falls inside a character leaves the blank.
const unsigned char *scan_character_field(TableScan *scan, const unsigned char *p, const unsigned char *end);

// A numeric field, up to the next comma: its bytes are copied, not parsed.
const unsigned char *scan_numeric_field(TableScan *scan, const unsigned char *p, const unsigned char *end);

// Writes the cell of the numeric field that has just ended: the number
// text right-aligned, or the '#' fill when it is longer than the width.
void fit_numeric_cell(TableScan *scan);

// The number text: the sign position, then the field's text with a comma
// after every three of its first `places` characters, counted from the
// right. Writes 1 + length + commas bytes, and may write 16 bytes past
// them; the whole text must be kept.
void group_thousands(const NumericField *field, std::size_t places, unsigned char *number);

#endif
