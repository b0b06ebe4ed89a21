// SPDX-License-Identifier: MIT
// The rows of the table. Cells have fixed widths, so every row has the same
// length and its tags stand at the same places: the row of each colour is
// built once from the column table, with every cell blank, and each line's
// row is that template with the line's cell bytes written into it; the
// heading row has a template of its own.
//
// The layout also fixes, once for the run, how each cell's field is read:
// how its double quotes count, in the heading row and below it, and which
// numbers get commas.
//
// The fast loop builds each row it takes in the output block from its
// template, with -w too (simple_lines.h). A row of the record machine goes
// out through RowOutput in one of two ways. Where its cell bytes need no
// escape and it fits the output block, it is copied into the block whole
// when the line begins and filled in place. Otherwise (a row of a page for
// today's browsers, whose <, > and & grow into entities, or a row wider
// than the block, up to 128 cells of 32767 bytes) it goes out in parts:
// the template up to a cell, then the cell's bytes. Either way the cells
// are written from left to right, each from its first byte on, so both
// come to the same bytes.
//
// The heading row of a page for today's browsers goes out in parts too,
// a cell at a time: each cell's text is held until the cell is done, and
// goes out escaped, a numeric column's right-aligned over its figures.

#ifndef GRIDCAST_TABLE_ROW_H
#define GRIDCAST_TABLE_ROW_H

#include <cstddef>
#include <cstring>

#include "common/character_model.h"
#include "common/text_stream.h"
#include "common/web_page.h"
#include "gridcast/column_table.h"
#include "gridcast/field_state.h"

// A hidden cell is a column that -q leaves out of the table: it takes its
// field and writes nothing, not even tags, so every later field keeps its
// column of the sheet. Without -q such a column takes no field and has no
// cell at all.
enum CellKind : unsigned char { CHARACTER_CELL, NUMERIC_CELL, HIDDEN_CELL, ROW_END };

// Which numeric fields get commas: every field, by the places of its
// characters (the table's own rule), or with -q only a plain number,
// digits with at most one point among them, while any other field is
// shown as it stands.
enum NumberRule : unsigned char { GROUP_EVERY_FIELD, GROUP_PLAIN_NUMBERS };

// A cell of the row: its kind, how its field is read, its width, and where
// it stands. The heading row (-t) shows every field as text, and without
// -q reads it as text too, its quotes toggling in a numeric column as in a
// character one, so that a heading splits as --measure splits it whatever
// the column's kind.
struct CellPlace {
	CellKind kind;
	QuoteRule quotes;
	QuoteRule heading_quotes;
	std::size_t width;
	std::size_t tag_offset;	// where the cell's opening tag begins
	std::size_t offset;	// where its first byte stands
};

// The tags of a row: the table's own, as the page has always had them, or
// a page's for today's browsers (-w), where classes name the row colours
// and the numeric cells, and the style does the rest; its cell bytes are
// escaped. A heading row has th cells where a body row has td cells. Both
// colours' openings are as long, and a heading cell's tags as long as a
// body cell's, so every row of a table has the same shape.
enum RowMarkup : unsigned char { TABLE_MARKUP, WEB_MARKUP };

// The templates: a body row of each colour, and the heading row, which
// has the first colour, or on a page for today's browsers a colour of its
// own.
enum RowTemplate : unsigned char { FIRST_COLOUR_ROW, SECOND_COLOUR_ROW, HEADING_ROW };

// The row's shape: the cells of the character and numeric columns, in
// order, and with -q the hidden ones among them (without -q an ignored
// column has none), and where each stands. The ROW_END
// place behind them says how fields behind the last cell are read: with
// SPREADSHEET_QUOTES they are followed for their quotes, which may hold
// line feeds; with any other rule the rest of the line is dropped.
struct RowLayout {
	RowMarkup markup;
	NumberRule numbers;
	int cell_count;
	CellPlace cells[MAX_COLUMNS + 1];	// then one of kind ROW_END
	std::size_t closing_offset;		// where "</tr>" begins
	std::size_t length;			// of the whole row, its CR LF included
	bool whole;				// the row fits a block, and its templates are in rows[]
	bool whole_utf8;			// and so in UTF-8 at three bytes a column
	bool narrow;				// character cells only, each close enough to the next
						// that STEP bytes behind its field reach it
	bool hidden;				// -q: some cell is hidden
	bool in_place;				// the machine's rows may be filled in place: whole, not escaped,
						// and a cell's bytes are its columns (Shift-JIS)
	unsigned char rows[3][TEXT_BLOCK_SIZE + WRITE_SLACK];	// each template, when whole
};

// With `spreadsheet` (-q) fields are read as a spreadsheet writes them.
// The cells' widths are columns; in the model of Shift-JIS bytes.
void build_row_layout(const ColumnTable *table, std::size_t block_capacity, RowMarkup markup, bool spreadsheet,
		      CharacterModel model, RowLayout *layout);

// One row on its way out: its template's bytes before `pos` are written,
// in the block or already flushed, or a cell's text in their place.
struct RowOutput {
	TextWriter *out;
	const RowLayout *layout;
	bool second_colour;	// the colour of the next row
	RowTemplate shape;	// the current row's
	std::size_t pos;
	unsigned char *in_place;	// a row filled in place: where its first byte stands in the block
	bool holds_heading;	// -w: the current row is the heading, whose cells are held a cell at a time
	unsigned rows_left;	// -w: rows that the current block has room for (row_blocks.h)
	bool heading_block;	// -w: the current block is the heading's
};

void start_row_output(RowOutput *row, TextWriter *out, const RowLayout *layout);

// Begins the next row in the current colour, or as the heading, which has
// the first colour; then flips the colour.
void start_table_row(RowOutput *row, bool heading);
// Writes what is left of the template.
void end_table_row(RowOutput *row);

void copy_row_template(RowOutput *row, std::size_t until);

// -w's heading row: n bytes of a cell's text at `at` that fill `columns`,
// held until the cell is done; and n bytes b, a column each, at pos.
void hold_heading_text(RowOutput *row, std::size_t at, const unsigned char *bytes, std::size_t n, std::size_t columns);
void hold_heading_fill(RowOutput *row, unsigned char b, std::size_t n);

// Leaves the template's bytes up to `until` as they are.
inline void keep_row_template(RowOutput *row, std::size_t until)
{
	if (row->in_place != nullptr || row->holds_heading)
		row->pos = until;
	else
		copy_row_template(row, until);
}

// Writes n bytes of a cell that fill `columns` of its columns, in place of
// the template's blanks at pos.
inline void put_row_text(RowOutput *row, const unsigned char *bytes, std::size_t n, std::size_t columns)
{
	if (row->in_place != nullptr)
		std::memcpy(row->in_place + row->pos, bytes, n);
	else if (row->holds_heading)
		hold_heading_text(row, row->pos, bytes, n, columns);
	else if (row->layout->markup == WEB_MARKUP)
		write_escaped_bytes(row->out, bytes, n);
	else
		write_bytes(row->out, bytes, n);
	row->pos += columns;
}

// The same for bytes of one column each.
inline void put_row_bytes(RowOutput *row, const unsigned char *bytes, std::size_t n)
{
	put_row_text(row, bytes, n, n);
}

inline void fill_row_bytes(RowOutput *row, unsigned char b, std::size_t n)
{
	if (row->in_place != nullptr)
		std::memset(row->in_place + row->pos, b, n);
	else if (row->holds_heading)
		hold_heading_fill(row, b, n);
	else
		fill_bytes(row->out, b, n);
	row->pos += n;
}

#endif
