// SPDX-License-Identifier: MIT
// The table converter as one scanner over the reader's blocks: the seam
// that decides who takes the next line. Each line is taken whole from its
// start, by the fast loop where it is simple (simple_lines.h) and by the
// record machine where not (record_machine.h), which also goes on with a
// record that crosses the block's end and takes -t's heading. The seam is
// a line's start, where the machine's state is empty; with -q a record
// that the machine takes may run over several lines.

#ifndef GRIDCAST_TABLE_SCAN_H
#define GRIDCAST_TABLE_SCAN_H

#include "gridcast/block_marks.h"
#include "gridcast/options.h"
#include "gridcast/record_machine.h"
#include "gridcast/table_row.h"

struct TableScan {
	RowOutput row;
	RecordState record;
	BlockMarks marks;	// the fast loop's marks of the current block
};

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out);
// Converts the bytes [block, end) of a reader's block, in order, and
// returns where the bytes it left begin, `end` where it left none. Where
// more may follow (`more`), it leaves a simple last line that the block's
// end cuts, of at most KEEP_LIMIT bytes, for the reader to hand out again
// in front of the next block, so that the fast loop takes it whole rather
// than the machine byte by byte; a line that a block begins with is never
// left, so each is left once at the most.
const unsigned char *scan_table_block(TableScan *scan, const unsigned char *block, const unsigned char *end,
				      bool more);
// At the end of the input: the bytes after the last line feed form a last
// line too.
void finish_table_scan(TableScan *scan);

#endif
