// SPDX-License-Identifier: MIT
// The fast loop: it takes simple lines one after another, each whole, from
// the marks of a reader's block. A simple line lies wholly in the block,
// its fields end at commas and its line end, and it holds only what the
// loop knows:
//   - character fields, unquoted, or quoted as the dialect quotes them
//     (with -q: closed right before a comma or the line's end, with no
//     line feed inside; "" in them is one double quote);
//   - numeric fields of up to STEP bytes behind an optional minus, with no
//     other minus sign in them (with -q also quoted, with no "" inside).
// In UTF-8 it holds no character of no columns, and numbers of several
// bytes hold no minus sign. Its row must fit the output block (in UTF-8
// at three bytes a column). With -w a row is built the same way,
// and where its line holds a byte that the page escapes it goes out again
// with its cells escaped; each row taken is counted into the page's
// blocks of rows, and one that begins a block moves behind the block's
// markup (row_blocks.h). A line that is not simple is left to
// the record machine, from its start, as if the loop had never seen it.

#ifndef GRIDCAST_SIMPLE_LINES_H
#define GRIDCAST_SIMPLE_LINES_H

#include <cstddef>

#include "common/character_model.h"
#include "common/cpu_form.h"
#include "gridcast/block_marks.h"
#include "gridcast/table_row.h"

// The kinds of row the loop is made for: narrow or not (a narrow row has
// character cells only, none wider than a step, so its loop leaves out
// what they never need), in the default dialect or with -q, and -q's rows
// that hide cells. Each has a loop of its own, with -w and without.
enum SimpleRowKind : unsigned char {
	NARROW_PLAIN_ROW,
	WIDE_PLAIN_ROW,
	NARROW_SPREADSHEET_ROW,
	WIDE_SPREADSHEET_ROW,
	HIDDEN_CELLS_ROW,
};

SimpleRowKind simple_row_kind(const RowLayout *layout);

// Takes simple lines from `at`, a line's start in the marked block, writes
// their rows and flips the row colour for each; returns the start of the
// first line that is not simple, or the block's end. Made for the run's
// CPU form (the build's base form or AVX2); the characters are of the
// model's, `kind` is the layout's, and `web` is -w.
template <CpuForm form, CharacterModel model, SimpleRowKind kind, bool web>
std::size_t take_simple_lines(RowOutput *row, const BlockMarks *marks, const unsigned char *block, std::size_t at);

#endif
