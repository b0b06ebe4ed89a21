// SPDX-License-Identifier: MIT
// The table converter as one scanner over the reader's blocks. Each line
// is taken whole, in one of two ways, from its start:
//   - a fast loop takes a simple line, one that lies wholly in the block
//     and holds only what it knows (character fields, quoted or not, and
//     numbers of digits and points behind an optional minus), in a row
//     that fits the output block;
//   - a byte-by-byte machine, the plain statement of the rules, takes
//     every other line, every record of -q and -t's heading, and goes on
//     with one in the next block where it crosses the block's end.
// The seam between them is a line's start, where the machine's state is
// empty.

#ifndef GRIDCAST_TABLE_SCAN_H
#define GRIDCAST_TABLE_SCAN_H

#include <cstddef>

#include "gridcast/block_marks.h"
#include "gridcast/cell_format.h"
#include "gridcast/options.h"
#include "gridcast/table_row.h"

// How a field treats a double quote: a character field's quotes flip the
// quoted state and are dropped (TOGGLING_QUOTES); a numeric field's are
// data (NO_QUOTES); with -q a field that begins with one is quoted as a
// spreadsheet quotes it (SPREADSHEET_QUOTES).
enum QuoteRule : unsigned char { TOGGLING_QUOTES, NO_QUOTES, SPREADSHEET_QUOTES };

// The machine's whole state, from byte to byte and across block edges: the
// row being written and its current cell (the cell count once the record
// is past its last cell), whether this row is the heading, whether the
// rest of the record is being dropped up to its line feed (after a NUL, or
// past the last cell), the field's quoted state and, with -q, whether its
// data has begun, whether it began with a quote and whether a quote inside
// the quotes waits for the byte that tells what it is; whether the last
// byte began a double-byte character, the bytes of a character field
// taken so far, and a numeric field as far as it has come. A record's end
// is a line feed's case; carriage returns are dropped wherever they stand.
struct TableScan {
	RowOutput row;
	const RowLayout *layout;
	bool spreadsheet_fields;	// -q
	bool heading_next;	// -t: the next record is the heading
	bool heading_row;	// the current record is
	bool in_line;		// a record has begun and not ended
	bool skipping;		// dropping bytes up to the line feed
	int cell;		// the current cell of the row
	bool quoted;		// inside double quotes
	bool field_begun;	// -q: a byte of the field has come
	bool field_quoted;	// -q: the field began with a double quote
	bool quote_waits;	// -q: a double quote inside the quotes, not yet told apart
	bool pending_lead;	// the last byte began a double-byte character
	std::size_t cell_used;	// character cell: bytes taken, up to the width
	NumericField numeric;
	BlockMarks marks;	// the fast loop's marks of the current block
};

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out);
// Converts the bytes [block, end) of a reader's block, in order.
void scan_table_block(TableScan *scan, const unsigned char *block, const unsigned char *end);
// At the end of the input: the bytes after the last line feed form a last
// line too.
void finish_table_scan(TableScan *scan);

#endif
