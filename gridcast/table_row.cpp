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
		      RowLayout *layout)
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
	layout->cells[cells] = {ROW_END, spreadsheet ? SPREADSHEET_QUOTES : NO_QUOTES, 0, at, at};
	layout->cell_count = cells;
	layout->closing_offset = at;
	layout->length = at + length_of(ROW_CLOSING);
	layout->whole = layout->length <= block_capacity;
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

// The heading row of a page for today's browsers while it is filled: as
// long as the longest row.
constexpr std::size_t LONGEST_ROW = MAX_COLUMNS * (MAX_WIDTH + 32) + 32;
unsigned char heading_cells[LONGEST_ROW];

// Its cells' bytes, each cut off at the first NUL, escaped; a numeric
// column's right-aligned, any other's at the left.
void write_held_heading(RowOutput *row)
{
	const RowLayout *layout = row->layout;
	row->in_place = nullptr;
	row->pos = 0;
	for (int i = 0; i < layout->cell_count; i++) {
		const CellPlace *place = &layout->cells[i];
		const unsigned char *cell = heading_cells + place->offset;
		const std::size_t used =
		    static_cast<std::size_t>(std::find(cell, cell + place->width, 0) - cell);
		const std::size_t blanks = place->width - used;
		copy_row_template(row, place->offset);
		if (place->kind == NUMERIC_CELL)
			copy_row_template(row, place->offset + blanks);
		write_escaped_bytes(row->out, cell, used);
		row->pos += used;
	}
	copy_row_template(row, layout->length);
}

} // namespace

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
		row->in_place = heading_cells;
		std::memset(heading_cells, 0, layout->length);
	} else if (layout->whole && layout->markup != WEB_MARKUP) {
		row->in_place = room_for(row->out, layout->length);
		std::memcpy(row->in_place, layout->rows[row->shape], layout->length);
		commit_written(row->out, row->in_place + layout->length);
	}
	row->second_colour = !row->second_colour;
}

void end_table_row(RowOutput *row)
{
	keep_row_template(row, row->layout->length);
	if (row->holds_heading)
		write_held_heading(row);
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
