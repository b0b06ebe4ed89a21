// SPDX-License-Identifier: MIT

#include "gridcast/table_scan.h"

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out)
{
	start_row_output(&scan->row, out, layout);
	start_record_machine(&scan->record, options->heading);
}
