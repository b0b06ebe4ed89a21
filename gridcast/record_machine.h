// SPDX-License-Identifier: MIT
// The record machine: the plain statement of the cell rules, one byte at
// a time. It takes every record that the fast loop leaves (one across a
// block's end, one with a NUL, a lone CR, a long or unusual number, a -q
// record with a multi-line cell or a stray quote, the -t heading) and
// writes its row through the row output, in place or in parts. It reads
// the record's fields with the dialect's tokenizer (record_fields.h),
// which may stop at a block's end anywhere in a record and go on in the
// next block; a record's start is where its state is empty.

#ifndef GRIDCAST_RECORD_MACHINE_H
#define GRIDCAST_RECORD_MACHINE_H

#include <cstddef>

#include "gridcast/cell_format.h"
#include "gridcast/field_state.h"
#include "gridcast/table_row.h"

// The machine's whole state, from byte to byte and across block edges.
// Carriage returns are dropped wherever they stand, and a record's end is
// a line feed's case.
struct RecordState {
	RecordFields fields;	// the record's fields so far, as the dialect reads them
	bool heading_next;	// -t: the next record is the heading
	bool heading;		// the current record is the heading
	int cell;		// the current cell of the row; cell_count past the last
	std::size_t cell_used;	// character cell: columns taken, up to the width
	bool last_kept;		// character cell: its last character is in it (what is joined to it goes too)
	bool after_joiner;	// UTF-8: the last character was U+200D
	NumericField numeric;	// numeric cell: the field as far as it has come
};

void start_record_machine(RecordState *record, bool heading_first);

// Takes bytes from p on, up to the end of one record, and returns behind
// the line feed that ends it, or `end` where the block ends first; the
// bytes are characters of the model's.
template <CharacterModel model>
const unsigned char *run_record_machine(RecordState *record, RowOutput *row, const unsigned char *p,
					const unsigned char *end);

// At the end of the input: the bytes after the last line feed form a last
// record too.
template <CharacterModel model> void finish_record_machine(RecordState *record, RowOutput *row);

#endif
