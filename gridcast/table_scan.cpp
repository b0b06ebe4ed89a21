// SPDX-License-Identifier: MIT

#include "gridcast/table_scan.h"

#include "gridcast/simple_lines.h"

#include <cstring>

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out)
{
	start_row_output(&scan->row, out, layout);
	start_record_machine(&scan->record, options->heading);
}

namespace {

// Whether the line at p, which the fast loop did not take, is one that the
// block's end cuts, short enough to be left for the next block.
bool is_cut_line(const unsigned char *block, const unsigned char *p, const unsigned char *end)
{
	return p > block && static_cast<std::size_t>(end - p) <= KEEP_LIMIT &&
	       std::memchr(p, LF, static_cast<std::size_t>(end - p)) == nullptr;
}

} // namespace

const unsigned char *scan_table_block(TableScan *scan, const unsigned char *block, const unsigned char *end,
				      bool more)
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
			if (p == end || (more && is_cut_line(block, p, end)))
				break;
		}
		p = run_record_machine(&scan->record, &scan->row, p, end);
	}
	return p;
}

void finish_table_scan(TableScan *scan)
{
	finish_record_machine(&scan->record, &scan->row);
}
