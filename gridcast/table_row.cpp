// SPDX-License-Identifier: MIT

#include "gridcast/table_row.h"

#include <algorithm>
#include <string>

#include "gridcast/row_blocks.h"

namespace {

struct Markup {
	const char *openings[3];	// of each template's row
	const char *tags[2][2];		// [heading][kind]: a cell's opening tag
	const char *closings[2];	// [heading]: a cell's closing tag
};

const Markup MARKUPS[2] = {
    {{"<tr bgcolor=\"#CCFFFF\">", "<tr bgcolor=\"#FFFFCC\">", "<tr bgcolor=\"#CCFFFF\">"},
     {{"<td nowrap>", "<td nowrap align=\"right\">"}, {"<th nowrap>", "<th nowrap align=\"right\">"}},
     {"</td>", "</th>"}},
    {{"<tr class=\"a\">", "<tr class=\"b\">", "<tr class=\"h\">"},
     {{"<td>", "<td class=\"n\">"}, {"<th>", "<th class=\"n\">"}},
     {"</td>", "</th>"}},
};
const char ROW_CLOSING[] = "</tr>\r\n";

constexpr std::size_t length_of(const char *text)
{
	return std::char_traits<char>::length(text);
}

const unsigned char *bytes_of(const char *text)
{
	return reinterpret_cast<const unsigned char *>(text);
}

const char *opening_tag(const RowLayout *layout, RowTemplate shape, int cell)
{
	return MARKUPS[layout->markup].tags[shape == HEADING_ROW][layout->cells[cell].kind == NUMERIC_CELL];
}

// Copies the template's bytes [from, until) into dst.
void make_template(const RowLayout *layout, RowTemplate shape, std::size_t from, std::size_t until,
		   unsigned char *dst);

} // namespace

void build_row_layout(const ColumnTable *table, std::size_t block_capacity, RowMarkup markup, bool spreadsheet,
		      CharacterModel model, RowLayout *layout)
{
	const Markup *tags = &MARKUPS[markup];
	layout->markup = markup;
	layout->numbers = spreadsheet ? GROUP_PLAIN_NUMBERS : GROUP_EVERY_FIELD;
	std::size_t at = length_of(tags->openings[0]);
	int cells = 0;
	for (int i = 0; i < table->count; i++) {
		unsigned char letter = table->type_letters[i];
		CellPlace *place = &layout->cells[cells];
		if (letter == 'C' || letter == 'c')
			place->kind = CHARACTER_CELL;
		else if (letter == 'N' || letter == 'n')
			place->kind = NUMERIC_CELL;
		else if (spreadsheet)
			place->kind = HIDDEN_CELL;
		else
			continue;	// an ignored column takes no field and has no cell
		place->quotes = spreadsheet ? SPREADSHEET_QUOTES
				: place->kind == CHARACTER_CELL ? TOGGLING_QUOTES : NO_QUOTES;
		place->heading_quotes = spreadsheet ? SPREADSHEET_QUOTES : TOGGLING_QUOTES;
		place->tag_offset = at;
		if (place->kind == HIDDEN_CELL) {
			place->width = 0;
			place->offset = at;
			cells++;
			continue;
		}
		place->width = static_cast<std::size_t>(table->widths[i]);
		at += length_of(opening_tag(layout, FIRST_COLOUR_ROW, cells));
		place->offset = at;
		at += place->width + length_of(tags->closings[0]);
		cells++;
	}
	const QuoteRule behind = spreadsheet ? SPREADSHEET_QUOTES : NO_QUOTES;
	layout->cells[cells] = {ROW_END, behind, behind, 0, at, at};
	layout->cell_count = cells;
	layout->closing_offset = at;
	layout->length = at + length_of(ROW_CLOSING);
	layout->whole = layout->length <= block_capacity;
	layout->whole_utf8 = 3 * layout->length <= block_capacity;
	layout->in_place = layout->whole && markup != WEB_MARKUP && model == SHIFT_JIS_MODEL;
	layout->narrow = cells > 0 && layout->cells[0].offset <= 2 * STEP;
	layout->hidden = false;
	for (int i = 0; i < cells; i++)
		layout->hidden |= layout->cells[i].kind == HIDDEN_CELL;
	for (int i = 0; i < cells; i++) {
		std::size_t next = i + 1 < cells ? layout->cells[i + 1].offset : layout->length;
		layout->narrow &= layout->cells[i].kind == CHARACTER_CELL && next - layout->cells[i].offset <= STEP;
	}
	if (layout->whole) {
		for (RowTemplate shape : {FIRST_COLOUR_ROW, SECOND_COLOUR_ROW, HEADING_ROW})
			make_template(layout, shape, 0, layout->length, layout->rows[shape]);
	}
}

namespace {

// Copies part of a piece of the template that spans [start, start + n).
void copy_piece(const unsigned char *piece, std::size_t start, std::size_t n, std::size_t from,
		std::size_t until, unsigned char *dst)
{
	std::size_t lo = std::max(from, start);
	std::size_t hi = std::min(until, start + n);
	if (lo < hi)
		std::memcpy(dst + (lo - from), piece + (lo - start), hi - lo);
}

void make_template(const RowLayout *layout, RowTemplate shape, std::size_t from, std::size_t until,
		   unsigned char *dst)
{
	const Markup *tags = &MARKUPS[layout->markup];
	const char *opening = tags->openings[shape];
	const char *closing = tags->closings[shape == HEADING_ROW];
	copy_piece(bytes_of(opening), 0, length_of(opening), from, until, dst);
	// The cells from the one whose tag holds `from` on.
	const CellPlace *cells = layout->cells;
	int cell = static_cast<int>(std::upper_bound(cells, cells + layout->cell_count, from,
						     [](std::size_t at, const CellPlace &c) { return at < c.tag_offset; }) -
				    cells) - 1;
	for (cell = std::max(cell, 0); cell < layout->cell_count && cells[cell].tag_offset < until; cell++) {
		if (cells[cell].kind == HIDDEN_CELL)
			continue;
		const char *tag = opening_tag(layout, shape, cell);
		std::size_t cell_at = cells[cell].offset;
		std::size_t width = cells[cell].width;
		copy_piece(bytes_of(tag), cells[cell].tag_offset, length_of(tag), from, until, dst);
		std::size_t lo = std::max(from, cell_at);
		std::size_t hi = std::min(until, cell_at + width);
		if (lo < hi)
			std::memset(dst + (lo - from), ' ', hi - lo);
		copy_piece(bytes_of(closing), cell_at + width, length_of(closing), from, until, dst);
	}
	copy_piece(bytes_of(ROW_CLOSING), layout->closing_offset, length_of(ROW_CLOSING), from, until, dst);
}

} // namespace

namespace {

// The heading row of a page for today's browsers goes out a cell at a
// time: a cell's text is held until the next cell's comes or the row
// ends, so that a numeric column's can stand right-aligned over its
// figures. A cell's columns take at most four bytes each; characters of
// no columns behind them beyond the slack, which no heading has, are
// dropped rather than overrun the buffer.
constexpr std::size_t HELD_CELL_BYTES = 4 * static_cast<std::size_t>(MAX_WIDTH) + 65536;

struct HeldCell {
	unsigned char text[HELD_CELL_BYTES];
	std::size_t bytes;	// of text held
	std::size_t columns;	// that the text fills
	int cell;		// the cell it goes in
	std::size_t written;	// the row's bytes that have gone out, template and cells
};

HeldCell held;

// Writes the template up to the held cell's text, the text escaped, and
// leaves the rest of the cell to the template.
void write_held_cell(RowOutput *row)
{
	const CellPlace *place = &row->layout->cells[held.cell];
	const std::size_t start = place->offset + (place->kind == NUMERIC_CELL ? place->width - held.columns : 0);
	const std::size_t pos = row->pos;
	row->pos = held.written;
	copy_row_template(row, start);
	write_escaped_bytes(row->out, held.text, held.bytes);
	held.written = start + held.columns;
	held.bytes = 0;
	held.columns = 0;
	row->pos = pos;
}

} // namespace

void hold_heading_text(RowOutput *row, std::size_t at, const unsigned char *bytes, std::size_t n, std::size_t columns)
{
	const RowLayout *layout = row->layout;
	int c = held.cell;
	while (c + 1 < layout->cell_count && layout->cells[c + 1].offset <= at)
		c++;
	if (c != held.cell) {
		write_held_cell(row);
		held.cell = c;
	}
	if (n <= HELD_CELL_BYTES - held.bytes) {
		std::memcpy(held.text + held.bytes, bytes, n);
		held.bytes += n;
	}
	held.columns = at + columns - layout->cells[c].offset;
}

void hold_heading_fill(RowOutput *row, unsigned char b, std::size_t n)
{
	for (std::size_t k = 0; k < n; k++)
		hold_heading_text(row, row->pos + k, &b, 1, 1);
}

void start_row_output(RowOutput *row, TextWriter *out, const RowLayout *layout)
{
	row->out = out;
	row->layout = layout;
	row->second_colour = false;
	row->shape = FIRST_COLOUR_ROW;
	row->pos = 0;
	row->in_place = nullptr;
	row->holds_heading = false;
	row->rows_left = 0;
	row->heading_block = false;
}

void start_table_row(RowOutput *row, bool heading)
{
	const RowLayout *layout = row->layout;
	row->shape = heading ? HEADING_ROW : row->second_colour ? SECOND_COLOUR_ROW : FIRST_COLOUR_ROW;
	row->pos = 0;
	row->in_place = nullptr;
	row->holds_heading = heading && layout->markup == WEB_MARKUP;
	if (layout->markup == WEB_MARKUP)
		count_block_row(row);
	if (row->holds_heading) {
		held.bytes = 0;
		held.columns = 0;
		held.cell = 0;
		held.written = 0;
	} else if (layout->in_place) {
		row->in_place = room_for(row->out, layout->length);
		std::memcpy(row->in_place, layout->rows[row->shape], layout->length);
		commit_written(row->out, row->in_place + layout->length);
	}
	row->second_colour = !row->second_colour;
}

void end_table_row(RowOutput *row)
{
	if (row->holds_heading) {
		if (row->layout->cell_count > 0)
			write_held_cell(row);
		row->pos = held.written;
		row->holds_heading = false;
	}
	keep_row_template(row, row->layout->length);
}

// Writes the template from pos up to `until`, for a row that goes out in
// parts: from the kept template where there is one, or else made piece by
// piece.
void copy_row_template(RowOutput *row, std::size_t until)
{
	const RowLayout *layout = row->layout;
	if (row->pos >= until)
		return;
	if (layout->whole) {
		write_bytes(row->out, layout->rows[row->shape] + row->pos, until - row->pos);
		row->pos = until;
		return;
	}
	static unsigned char piece[4096];
	while (row->pos < until) {
		std::size_t n = std::min(until - row->pos, sizeof piece);
		make_template(layout, row->shape, row->pos, row->pos + n, piece);
		write_bytes(row->out, piece, n);
		row->pos += n;
	}
}
