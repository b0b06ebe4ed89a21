// SPDX-License-Identifier: MIT
// The page around gridcast's table: the page as it always was, or a page
// for today's browsers (-w), whose head holds a style made for the table's
// columns. On screen the heading (-t) stays at the top of the window while
// the rows scroll, and the blocks of rows (row_blocks.h) out of view are
// not laid out; in print the blocks are one table again, whose heading
// repeats on every sheet, at the size and on the side of the sheet that
// fit the table's width (print_fit.h).

#ifndef GRIDCAST_TABLE_PAGE_H
#define GRIDCAST_TABLE_PAGE_H

#include "common/web_page.h"
#include "gridcast/options.h"
#include "gridcast/table_row.h"

// Writes everything in front of the table's rows but for the first block
// of a page for today's browsers, which the scan opens (start_row_blocks);
// `utf8_page` says whether the page is in UTF-8.
void write_table_page_opening(TextWriter *out, const TableOptions *options, const RowLayout *layout,
			      const WebPageTitle *title, bool utf8_page);
// Writes everything behind the rows: with -w the last block's closing
// first.
void write_table_page_closing(TextWriter *out, const TableOptions *options, RowOutput *row);

#endif
