// SPDX-License-Identifier: MIT
// --measure: a parameter file that fits the records. The records are read
// as a conversion in the same dialect reads them (with -q as a
// spreadsheet writes them; without it split as a character column splits
// them, double quotes grouping commas), and for each column only the
// running width and kind are kept, and with -t the heading's first bytes:
// constant memory for input of any length.
//
// A column is numeric when every non-empty field below the heading is a
// figure that its numeric cell shows whole (figure_check.h), and its
// longest number text fits a cell; else it is text. Without -q a column
// where a field held a double quote is text, since a numeric column would
// split it at its comma; the heading's quotes count as a character
// column's do in every column, there and in the conversion, so they leave
// its kind alone. A text column is as wide as its longest field, a numeric
// one as its longest number text with its sign position and commas, and
// with -t either at least as wide as its heading.

#ifndef GRIDCAST_COLUMN_MEASURE_H
#define GRIDCAST_COLUMN_MEASURE_H

#include <cstddef>

#include "common/text_stream.h"
#include "gridcast/cell_format.h"
#include "gridcast/column_table.h"
#include "common/character_model.h"
#include "gridcast/field_state.h"
#include "gridcast/figure_check.h"

// Bytes of a heading kept as the column's name: a parameter record, with
// its letter, width and blank, stays within one record of the file.
constexpr std::size_t NAME_BYTES = 240;

// How the bytes of the current field between those that the rules look
// at are taken: one by one (in the heading, whose bytes are kept, and
// between records), only counted (a field of a column settled as text, or
// past the 128th), or counted as a figure may be.
enum RunKind : unsigned char { BYTE_RULES, SKIP_TEXT, COUNT_FIGURE };

struct ColumnMeasure {
	bool spreadsheet;	// -q
	CharacterModel model;	// the widths are columns; in Shift-JIS bytes
	// Each column, up to MAX_COLUMNS.
	int columns;				// as many as the longest record has fields
	bool more_fields;			// a record had more than MAX_COLUMNS
	std::size_t text_widths[MAX_COLUMNS];	// the longest field below the heading
	std::size_t number_widths[MAX_COLUMNS];	// the longest number text
	std::size_t heading_widths[MAX_COLUMNS];
	bool figures_only[MAX_COLUMNS];		// no field below the heading but figures
	bool any_figure[MAX_COLUMNS];		// and some non-empty one
	unsigned char names[MAX_COLUMNS][NAME_BYTES];
	std::size_t name_lengths[MAX_COLUMNS];
	bool name_closed[MAX_COLUMNS];		// UTF-8: a character did not fit whole; the name ends
	// The record being read, by the dialect's tokenizer as the record
	// machine reads it, with a field's cell text counted instead of
	// written.
	RecordFields fields;
	bool heading_next;
	bool heading;
	RunKind run;
	int column;
	std::size_t length;	// columns of the field's cell text
	bool after_joiner;	// UTF-8: its last character was U+200D
	NumericField number;
	FigureCheck figure;
};

void start_column_measure(ColumnMeasure *m, bool spreadsheet, bool heading, CharacterModel model);
// Measures the bytes [p, end) of a reader's block, in order.
void measure_block(ColumnMeasure *m, const unsigned char *p, const unsigned char *end);
// At the end of the input: the bytes after the last line feed form a last
// record too.
void finish_column_measure(ColumnMeasure *m);
// Writes the parameter file: one record a column, its letter, its width,
// and its name, the heading's field with -t or else "column N".
void write_measured_columns(const ColumnMeasure *m, TextWriter *out);

#endif
