// SPDX-License-Identifier: MIT

#include "gridcast/table_row.h"

// Cells come from one input line and from blanks and number signs, so no
// line feed stands in them: each is fitted straight into the output block.
void write_table_row(TextWriter *out, LineCursor *cursor, const ColumnTable *table,
		     bool *second_colour, CellBuffers *buffers)
{
	if (*second_colour)
		write_tag(out, "<tr bgcolor=\"#FFFFCC\">");
	else
		write_tag(out, "<tr bgcolor=\"#CCFFFF\">");
	*second_colour = !*second_colour;

	for (int i = 0; i < table->count; i++) {
		switch (table->type_letters[i]) {
		case 'N':
		case 'n':
			scan_numeric_field(cursor, &buffers->numeric);
			group_thousands(&buffers->numeric, &buffers->number);
			write_tag(out, "<td nowrap align=\"right\">");
			fit_numeric_cell(&buffers->number, table->widths[i], reserve_bytes(out, table->widths[i]));
			write_tag(out, "</td>");
			break;
		case 'C':
		case 'c':
			scan_character_field(cursor, &buffers->field);
			write_tag(out, "<td nowrap>");
			fit_character_cell(&buffers->field, table->widths[i], reserve_bytes(out, table->widths[i]));
			write_tag(out, "</td>");
			break;
		default:
			break;	// an ignored column takes no field and writes nothing
		}
	}
	write_tag(out, "</tr>");
	write_line_end(out);
}
