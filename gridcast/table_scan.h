// SPDX-License-Identifier: MIT
// The table converter as one resumable scanner over the input blocks. It
// takes each block as it comes and carries everything a line needs across
// a block edge in one TableScan, so no line is ever copied.

#ifndef GRIDCAST_TABLE_SCAN_H
#define GRIDCAST_TABLE_SCAN_H

#include <cstddef>

#include "gridcast/column_table.h"
#include "gridcast/table_row.h"

// A numeric field as far as it has come: its counts decide the '#' fill
// exactly, and of its bytes only what the cell can show is kept.
struct NumericField {
	unsigned char sign;		// ' ' or '-'
	std::size_t length;		// bytes of the whole text, minus signs taken as the sign excepted
	std::size_t integer_count;	// characters in front of the first point, minus signs excepted
	bool has_exponent;
	bool has_double_byte;		// a lead byte has come, so places and bytes differ
	bool started;			// a byte other than a minus sign or a point has come
	bool past_point;
	unsigned char text[MAX_WIDTH + SHORT_COPY];	// the text's first bytes, as many as the cell can show
};

// The whole state across block edges: the row being written and its cell,
// the quoted state, a lead byte whose second byte has not come, the bytes
// written to the current cell, the numeric counts, and whether the rest of
// the line is being dropped up to its line feed (after a NUL, or past the
// last cell). A line's end is the line feed's case; carriage returns are
// skipped wherever they stand.
struct TableScan {
	RowOutput row;
	const RowLayout *layout;
	int cell;		// the current cell of the row
	bool in_line;		// a line has begun and not ended
	bool skipping;		// dropping bytes up to the line feed
	bool quoted;		// character field: inside double quotes
	bool pending_lead;	// the last byte taken began a double-byte character
	std::size_t cell_used;	// character field: bytes written into the cell
	NumericField numeric;
};

void start_table_scan(TableScan *scan, const RowLayout *layout, TextWriter *out);
// Converts the bytes [p, end) of the input, in order.
void scan_table_block(TableScan *scan, const unsigned char *p, const unsigned char *end);
// At the end of the input: the bytes after the last line feed form a last
// line too.
void finish_table_scan(TableScan *scan);

// Writes a numeric field's cell when the field ends (cell_format.h).
void fit_numeric_cell(TableScan *scan);

// The field and line transitions, for the field scanners; the field's are
// inline, since they come between every two fields.
inline void begin_field(TableScan *scan)
{
	scan->quoted = false;
	scan->pending_lead = false;
	scan->cell_used = 0;
	keep_row_template(&scan->row, scan->layout->cell_offsets[scan->cell]);
	if (scan->layout->kinds[scan->cell] != NUMERIC_CELL)
		return;
	NumericField *numeric = &scan->numeric;
	numeric->sign = ' ';
	numeric->length = 0;
	numeric->integer_count = 0;
	numeric->has_exponent = false;
	numeric->has_double_byte = false;
	numeric->started = false;
	numeric->past_point = false;
}

// A field has ended: at its comma, at the end of the line or at a NUL.
inline void finish_field(TableScan *scan)
{
	if (scan->layout->kinds[scan->cell] == NUMERIC_CELL)
		fit_numeric_cell(scan);
}

// At a comma that ends the field.
inline void end_field(TableScan *scan)
{
	finish_field(scan);
	if (++scan->cell == scan->layout->cell_count)
		scan->skipping = true;	// fields behind the last cell are never read
	else
		begin_field(scan);
}

void end_line(TableScan *scan);		// at the line feed
void end_line_text(TableScan *scan);	// at a NUL: the line's text ends here

#endif
