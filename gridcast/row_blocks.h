// SPDX-License-Identifier: MIT
// The rows of a page for today's browsers (-w) go out in blocks, each a
// table of its own: a browser lays out only the blocks in view
// (content-visibility), so that a table of any length opens at once. The
// heading (-t) is a block of its own, a table whose one row is the
// <thead>, which stays in view while the rows scroll; every other block
// holds BLOCK_ROWS rows in a <tbody>, but the last, which may hold fewer.
// The page's style gives every block the same column widths and, for
// print, makes them one table again (table_page.h).
//
// A block's markup goes out at the start of the row that begins it, when
// the rows before fill the block: the record machine counts a row where it
// begins one (start_table_row), the fast loop where it has taken one
// (simple_lines.h), and both call begin_row_block then.

#ifndef GRIDCAST_ROW_BLOCKS_H
#define GRIDCAST_ROW_BLOCKS_H

#include "gridcast/table_row.h"

constexpr unsigned BLOCK_ROWS = 500;

// Writes the opening of the first block, the heading's with `heading`
// (-t), and counts its rows from there.
void start_row_blocks(RowOutput *row, bool heading);
// At a row's start, with the block full: writes the block's closing and the
// next one's opening.
void begin_row_block(RowOutput *row);
// At the table's end: writes the closing of the last block.
void end_row_blocks(RowOutput *row);

// Counts a row of the page that the record machine begins, after the
// markup of a new block where the last is full.
inline void count_block_row(RowOutput *row)
{
	if (row->rows_left == 0)
		begin_row_block(row);
	row->rows_left--;
}

#endif
