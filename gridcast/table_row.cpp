#include "gridcast/table_row.h"

namespace {

void write_cell(TextWriter *out, const char *opening, const CellText *cell)
{
	write_literal(out, opening);
	write_text(out, cell->bytes, cell->length);
	write_literal(out, "</td>");
}

} // namespace

void write_table_row(TextWriter *out, LineCursor *cursor, const ColumnTable *table,
		     bool *second_colour, CellBuffers *buffers)
{
	write_literal(out, *second_colour ? "<tr bgcolor=\"#FFFFCC\">" : "<tr bgcolor=\"#CCFFFF\">");
	*second_colour = !*second_colour;

	for (int i = 0; i < table->count; i++) {
		switch (table->type_letters[i]) {
		case 'N':
		case 'n':
			scan_numeric_field(cursor, &buffers->numeric);
			group_thousands(&buffers->numeric, &buffers->number);
			fit_numeric_cell(&buffers->number, table->widths[i], &buffers->cell);
			write_cell(out, "<td nowrap align=\"right\">", &buffers->cell);
			break;
		case 'C':
		case 'c':
			scan_character_field(cursor, &buffers->field);
			fit_character_cell(&buffers->field, table->widths[i], &buffers->cell);
			write_cell(out, "<td nowrap>", &buffers->cell);
			break;
		default:
			break;	// an ignored column takes no field and writes nothing
		}
	}
	write_literal(out, "</tr>\n");
}
