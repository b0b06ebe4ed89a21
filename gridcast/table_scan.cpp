// SPDX-License-Identifier: MIT

#include "gridcast/table_scan.h"

#include "gridcast/simple_lines.h"

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out)
{
	start_row_output(&scan->row, out, layout);
	start_record_machine(&scan->record, options->heading);
}

void scan_table_block(TableScan *scan, const unsigned char *block, const unsigned char *end)
{
	const RowLayout *layout = scan->row.layout;
	const unsigned char *p = block;
	while (p < end && (scan->record.in_record || scan->record.heading_next))
		p = run_record_machine(&scan->record, &scan->row, p, end);
	bool fast = layout->whole && p < end;
	if (fast) {
		mark_block(block, static_cast<std::size_t>(p - block), static_cast<std::size_t>(end - block),
			   layout->markup == WEB_MARKUP, &scan->marks);
		fast = !scan->marks.second_structural;
	}
	while (p < end) {
		if (fast) {
			p = block + take_simple_lines(&scan->row, &scan->marks, block, static_cast<std::size_t>(p - block));
			if (p == end)
				break;
		}
		p = run_record_machine(&scan->record, &scan->row, p, end);
	}
}

void finish_table_scan(TableScan *scan)
{
	finish_record_machine(&scan->record, &scan->row);
}
