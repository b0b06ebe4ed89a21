// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_TABLE_ROW_H
#define GRIDCAST_TABLE_ROW_H

#include "common/text_stream.h"
#include "gridcast/cell_format.h"
#include "gridcast/column_table.h"
#include "gridcast/line_cursor.h"

// Working storage for the cells of a row, set up once for the run.
struct CellBuffers {
	FieldText field;
	NumericField numeric;
	NumberText number;
};

// Writes the row of the line under the cursor in the current colour and
// flips the colour for the next row.
void write_table_row(TextWriter *out, LineCursor *cursor, const ColumnTable *table,
		     bool *second_colour, CellBuffers *buffers);

#endif
