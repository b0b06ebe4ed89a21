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

#include <cstring>

#include "common/cpu_form.h"
#include "gridcast/block_marks.h"
#include "gridcast/options.h"
#include "gridcast/record_machine.h"
#include "gridcast/simple_lines.h"
#include "gridcast/table_row.h"

struct TableScan {
	RowOutput row;
	RecordState record;
	BlockMarks marks;	// the fast loop's marks of the current block
};

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out);

// Whether the line at p, which the fast loop did not take, is one that the
// block's end cuts, short enough to be left for the next block.
inline bool is_cut_line(const unsigned char *block, const unsigned char *p, const unsigned char *end)
{
	return p > block && static_cast<std::size_t>(end - p) <= KEEP_LIMIT &&
	       std::memchr(p, LF, static_cast<std::size_t>(end - p)) == nullptr;
}

// Converts the bytes [block, end) of a reader's block, in order, and
// returns where the bytes it left begin, `end` where it left none. Where
// more may follow (`more`), it leaves a simple last line that the block's
// end cuts, of at most KEEP_LIMIT bytes, for the reader to hand out again
// in front of the next block, so that the fast loop takes it whole rather
// than the machine byte by byte; a line that a block begins with is never
// left, so each is left once at the most. Made for the run's form, its
// model of characters, its kind of row and -w (`web`), chosen once
// (table_dispatch.h).
template <CpuForm form, CharacterModel model, SimpleRowKind kind, bool web>
const unsigned char *scan_table_block(TableScan *scan, const unsigned char *block, const unsigned char *end,
				      bool more)
{
	const RowLayout *layout = scan->row.layout;
	const unsigned char *p = block;
	while (p < end && (scan->record.fields.in_record || scan->record.heading_next))
		p = run_record_machine<model>(&scan->record, &scan->row, p, end);
	bool fast = (model == SHIFT_JIS_MODEL ? layout->whole : layout->whole_utf8) && p < end;
	if (fast) {
		mark_block<form>(block, static_cast<std::size_t>(p - block), static_cast<std::size_t>(end - block), web,
				 model == SHIFT_JIS_MODEL, &scan->marks);
		fast = !scan->marks.second_structural;
		if (fast)
			list_structurals<form>(&scan->marks, static_cast<std::size_t>(p - block));
	}
	// A block of UTF-8 that is all ASCII reads as the same block of
	// Shift-JIS does, a column a byte: the Shift-JIS loop takes it.
	const bool ascii = model == UTF8_MODEL && fast && !scan->marks.any_high;
	while (p < end) {
		if (fast) {
			const std::size_t at = static_cast<std::size_t>(p - block);
			p = block + (ascii ? take_simple_lines<form, SHIFT_JIS_MODEL, kind, web>(&scan->row, &scan->marks,
												block, at)
					   : take_simple_lines<form, model, kind, web>(&scan->row, &scan->marks, block, at));
			if (p == end || (more && is_cut_line(block, p, end)))
				break;
		}
		p = run_record_machine<model>(&scan->record, &scan->row, p, end);
	}
	return p;
}

#endif
