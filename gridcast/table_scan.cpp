// SPDX-License-Identifier: MIT

#include "gridcast/table_scan.h"

#include <cstring>

#include "common/text_stream.h"
#include "gridcast/cell_format.h"

namespace {

void start_line(TableScan *scan)
{
	start_table_row(&scan->row);
	scan->in_line = true;
	scan->cell = 0;
	scan->skipping = scan->layout->cell_count == 0;
	if (!scan->skipping)
		begin_field(scan);
}

} // namespace

void start_table_scan(TableScan *scan, const RowLayout *layout, TextWriter *out)
{
	scan->layout = layout;
	scan->in_line = false;
	start_row_output(&scan->row, out, layout);
}

void end_line_text(TableScan *scan)
{
	finish_field(scan);
	scan->skipping = true;
}

void end_line(TableScan *scan)
{
	if (!scan->skipping)
		finish_field(scan);
	end_table_row(&scan->row);
	scan->in_line = false;
}

void scan_table_block(TableScan *scan, const unsigned char *p, const unsigned char *end)
{
	while (p < end) {
		if (!scan->in_line) {
			if (*p == CR) {	// dropped, so it begins no line
				p++;
				continue;
			}
			start_line(scan);
		}
		if (scan->skipping) {
			const void *lf = std::memchr(p, LF, static_cast<std::size_t>(end - p));
			if (lf == nullptr)
				return;
			end_line(scan);
			p = static_cast<const unsigned char *>(lf) + 1;
		} else if (scan->layout->kinds[scan->cell] == CHARACTER_CELL) {
			p = scan_character_field(scan, p, end);
		} else {
			p = scan_numeric_field(scan, p, end);
		}
	}
}

void finish_table_scan(TableScan *scan)
{
	if (scan->in_line)
		end_line(scan);
}
