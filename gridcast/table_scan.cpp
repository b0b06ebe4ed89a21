// SPDX-License-Identifier: MIT

#include "gridcast/table_scan.h"

#include "gridcast/row_blocks.h"

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out)
{
	start_row_output(&scan->row, out, layout);
	start_record_machine(&scan->record, options->heading);
	// Comes after start_row_output, which sets the row's writer and clears rows_left and
	// heading_block, the fields that track blocks.
	if (options->web_page)
		start_row_blocks(&scan->row, options->heading);
}
