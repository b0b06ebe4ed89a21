// SPDX-License-Identifier: MIT

#include "gridcast/row_blocks.h"

namespace {

const char HEADING_OPENING[] = "<div class=\"head\"><table><thead>\n";
const char HEADING_CLOSING[] = "</thead></table></div>\n";
const char ROWS_OPENING[] = "<div class=\"rows\"><table><tbody>\n";
const char ROWS_CLOSING[] = "</tbody></table></div>\n";

} // namespace

void start_row_blocks(RowOutput *row, bool heading)
{
	if (heading)
		write_literal(row->out, HEADING_OPENING);
	else
		write_literal(row->out, ROWS_OPENING);
	row->heading_block = heading;
	// The heading's block is full after its one row, so the next row finds rows_left at 0 and
	// opens the first tbody block.
	row->rows_left = heading ? 1 : BLOCK_ROWS;
}

void begin_row_block(RowOutput *row)
{
	// This goes first because heading_block must still describe the block that ends; cleared
	// earlier, a heading would get a tbody's closing.
	end_row_blocks(row);
	write_literal(row->out, ROWS_OPENING);
	row->heading_block = false;
	row->rows_left = BLOCK_ROWS;
}

void end_row_blocks(RowOutput *row)
{
	if (row->heading_block)
		write_literal(row->out, HEADING_CLOSING);
	else
		write_literal(row->out, ROWS_CLOSING);
}
