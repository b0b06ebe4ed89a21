// SPDX-License-Identifier: MIT

#include "gridcast/table_row.h"

#include <algorithm>

namespace {

const char FIRST_COLOUR[] = "<tr bgcolor=\"#CCFFFF\">";
const char SECOND_COLOUR[] = "<tr bgcolor=\"#FFFFCC\">";
const char CHARACTER_TAG[] = "<td nowrap>";
const char NUMERIC_TAG[] = "<td nowrap align=\"right\">";
const char CELL_CLOSING[] = "</td>";
const char ROW_CLOSING[] = "</tr>\r\n";

static_assert(sizeof FIRST_COLOUR == sizeof SECOND_COLOUR, "both row openings are as long");
constexpr std::size_t OPENING_LENGTH = sizeof FIRST_COLOUR - 1;

template <std::size_t N> constexpr std::size_t length_of(const char (&)[N])
{
	return N - 1;
}

const unsigned char *bytes_of(const char *text)
{
	return reinterpret_cast<const unsigned char *>(text);
}

const char *opening_tag(const RowLayout *layout, int cell)
{
	return layout->cells[cell].kind == NUMERIC_CELL ? NUMERIC_TAG : CHARACTER_TAG;
}

// Copies the template's bytes [from, until) of the colour into dst.
void make_template(const RowLayout *layout, bool second_colour, std::size_t from, std::size_t until,
		   unsigned char *dst);

} // namespace

void build_row_layout(const ColumnTable *table, std::size_t block_capacity, RowLayout *layout)
{
	std::size_t at = OPENING_LENGTH;
	int cells = 0;
	for (int i = 0; i < table->count; i++) {
		unsigned char letter = table->type_letters[i];
		CellPlace *place = &layout->cells[cells];
		if (letter == 'C' || letter == 'c')
			place->kind = CHARACTER_CELL;
		else if (letter == 'N' || letter == 'n')
			place->kind = NUMERIC_CELL;
		else
			continue;	// an ignored column takes no field and has no cell
		place->width = static_cast<std::size_t>(table->widths[i]);
		place->tag_offset = at;
		at += std::strlen(opening_tag(layout, cells));
		place->offset = at;
		at += place->width + length_of(CELL_CLOSING);
		cells++;
	}
	layout->cells[cells] = {ROW_END, 0, at, at};
	layout->cell_count = cells;
	layout->closing_offset = at;
	layout->length = at + length_of(ROW_CLOSING);
	layout->whole = layout->length <= block_capacity;
	layout->narrow = cells > 0 && layout->cells[0].offset <= 2 * STEP;
	for (int i = 0; i < cells; i++) {
		std::size_t next = i + 1 < cells ? layout->cells[i + 1].offset : layout->length;
		layout->narrow &= layout->cells[i].kind == CHARACTER_CELL && next - layout->cells[i].offset <= STEP;
	}
	if (layout->whole) {
		make_template(layout, false, 0, layout->length, layout->rows[0]);
		make_template(layout, true, 0, layout->length, layout->rows[1]);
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

void make_template(const RowLayout *layout, bool second_colour, std::size_t from, std::size_t until,
		   unsigned char *dst)
{
	copy_piece(bytes_of(second_colour ? SECOND_COLOUR : FIRST_COLOUR), 0, OPENING_LENGTH, from, until, dst);
	// The cells from the one whose tag holds `from` on.
	const CellPlace *cells = layout->cells;
	int cell = static_cast<int>(std::upper_bound(cells, cells + layout->cell_count, from,
						     [](std::size_t at, const CellPlace &c) { return at < c.tag_offset; }) -
				    cells) - 1;
	for (cell = std::max(cell, 0); cell < layout->cell_count && cells[cell].tag_offset < until; cell++) {
		const char *tag = opening_tag(layout, cell);
		std::size_t cell_at = cells[cell].offset;
		std::size_t width = cells[cell].width;
		copy_piece(bytes_of(tag), cells[cell].tag_offset, std::strlen(tag), from, until, dst);
		std::size_t lo = std::max(from, cell_at);
		std::size_t hi = std::min(until, cell_at + width);
		if (lo < hi)
			std::memset(dst + (lo - from), ' ', hi - lo);
		copy_piece(bytes_of(CELL_CLOSING), cell_at + width, length_of(CELL_CLOSING), from, until, dst);
	}
	copy_piece(bytes_of(ROW_CLOSING), layout->closing_offset, length_of(ROW_CLOSING), from, until, dst);
}

} // namespace

void start_row_output(RowOutput *row, TextWriter *out, const RowLayout *layout)
{
	row->out = out;
	row->layout = layout;
	row->second_colour = false;
	row->pos = 0;
	row->in_place = nullptr;
}

void start_table_row(RowOutput *row)
{
	const RowLayout *layout = row->layout;
	TextWriter *out = row->out;
	row->pos = 0;
	row->in_place = nullptr;
	if (layout->whole) {
		if (layout->length > out->capacity - out->used)
			flush_text_writer(out);
		row->in_place = out->block + out->used;
		std::memcpy(row->in_place, layout->rows[row->second_colour], layout->length);
		out->used += layout->length;
	}
	row->second_colour = !row->second_colour;
}

void end_table_row(RowOutput *row)
{
	keep_row_template(row, row->layout->length);
}

// Writes the template from pos up to `until` through the writer, a block's
// room at a time. Only for a row that is not kept whole.
void copy_row_template(RowOutput *row, std::size_t until)
{
	TextWriter *out = row->out;
	bool colour = !row->second_colour;	// the row's own, flipped at its start
	while (row->pos < until) {
		if (out->used == out->capacity)
			flush_text_writer(out);
		std::size_t n = std::min(until - row->pos, out->capacity - out->used);
		make_template(row->layout, colour, row->pos, row->pos + n, out->block + out->used);
		out->used += n;
		row->pos += n;
	}
}
