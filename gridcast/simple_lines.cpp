// SPDX-License-Identifier: MIT
// The loop writes each line's row in the output block behind what is
// there, and counts it in only when the whole line is taken. It works with
// fixed copies of STEP bytes, which may run past what they keep: the
// reader's slack covers the input, the writer's slack the output. The row
// template is copied first, and behind each cell's bytes the template's
// next STEP bytes are copied back over what they overran; in a narrow row
// those copies bring the whole template but its head, so only that is
// copied first. Lines where a structural byte is a second byte (in no
// valid Shift-JIS) never come here: their block goes to the machine.

#include "gridcast/simple_lines.h"

#include <cstdint>
#include <cstring>

#include "common/byte_search.h"
#include "gridcast/cell_format.h"
#include "gridcast/row_blocks.h"

namespace {

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

constexpr std::size_t NOT_SIMPLE = 0;	// no line ends at a block's first byte

const unsigned char HASHES[STEP] = {
    '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#',
    '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#'};

// Copies n bytes a STEP at a time.
[[gnu::always_inline]] inline void copy_steps(unsigned char *to, const unsigned char *from, std::size_t n)
{
	for (std::size_t k = 0; k < n; k += STEP)
		std::memcpy(to + k, from + k, STEP);
}

// Where a character field's bytes go: the cell, its width, and how many
// it has taken.
struct CellFill {
	unsigned char *cell;
	std::size_t width;
	std::size_t used;
};

// Adds the field's bytes [from, until) of the block to the cell, as far as
// it has room; where they fill it, the cut leaves a blank for a byte that
// begins a double-byte character.
[[gnu::always_inline]] inline void add_stretch(CellFill *fill, const BlockMarks *marks, const unsigned char *block,
					       std::size_t from, std::size_t until)
{
	std::size_t room = fill->width - fill->used;
	std::size_t n = until - from < room ? until - from : room;
	copy_steps(fill->cell + fill->used, block + from, n);
	fill->used += n;
	if (n > 0 && fill->used == fill->width)
		fill->cell[fill->width - 1] = byte_at_cut(fill->cell[fill->width - 1], marked(marks->begins, from + n - 1));
}

// A character field from s that holds double quotes, each flipping the
// quoted state: the bytes between them are copied a stretch at a time,
// and a comma inside quotes is one of them. *e is the field's first
// structural byte, and is left at the one that ends the field.
[[gnu::always_inline]] inline void put_toggled_field(CellFill *fill, const BlockMarks *marks, const unsigned char *block,
						     std::size_t s, std::size_t *e, StructuralCursor *structurals)
{
	std::size_t stretch = s;
	bool quoted = false;
	for (std::size_t at = *e;; at = take_structural(structurals)) {
		if (block[at] == COMMA && quoted)
			continue;
		add_stretch(fill, marks, block, stretch, at);
		if (block[at] != QUOTE) {
			*e = at;
			return;
		}
		quoted = !quoted;
		stretch = at + 1;
	}
}

// A -q field whose double quote at s opens it: its bytes up to the quote
// that closes it, where "" is one double quote and a comma is data. Leaves
// *e at the structural byte behind the closing quote; false where the
// field is not simple: a control byte or the block's end inside the
// quotes, or data behind them.
[[gnu::always_inline]] inline bool put_spreadsheet_field(CellFill *fill, const BlockMarks *marks,
							 const unsigned char *block, std::size_t s, std::size_t *e,
							 StructuralCursor *structurals)
{
	std::size_t stretch = s + 1;
	for (;;) {
		std::size_t q = take_structural(structurals);
		if (block[q] == COMMA)
			continue;
		if (block[q] != QUOTE)
			return false;
		bool doubled = block[q + 1] == QUOTE;
		add_stretch(fill, marks, block, stretch, q + doubled);	// of "" one stays
		if (!doubled) {
			*e = take_structural(structurals);
			return *e == q + 1;
		}
		take_structural(structurals);	// the second quote
		stretch = q + 2;
	}
}

// A -q numeric field whose double quote the cursor has just taken: returns where the
// closing quote stands and leaves *e at the structural byte behind it, or
// NOT_SIMPLE where the field holds "" or a control byte, or has data
// behind its quotes.
[[gnu::always_inline]] inline std::size_t closing_quote(const unsigned char *block, std::size_t *e,
							StructuralCursor *structurals)
{
	std::size_t q;
	do
		q = take_structural(structurals);
	while (block[q] == COMMA);
	if (block[q] != QUOTE || block[q + 1] == QUOTE)
		return NOT_SIMPLE;
	*e = take_structural(structurals);
	return *e == q + 1 ? q : NOT_SIMPLE;
}

// The number text right-aligned in the cell, or the '#' fill.
[[gnu::always_inline]] inline void write_number(unsigned char sign, const unsigned char *text, std::size_t n,
						std::size_t places, bool double_byte, unsigned char *cell,
						std::size_t width)
{
	std::size_t length = number_length(n, places);
	if (number_fits(length, width)) {
		group_thousands(sign, text, n, places, double_byte, cell + width - length);
	} else {
		for (std::size_t k = 0; k < width; k += STEP)
			std::memcpy(cell + k, HASHES, STEP);
	}
}

// The cell of a numeric field of n bytes at `from` in the block, behind
// its sign, that holds more than digits and points, by the table's rule:
// every character in front of the first point is a place, and an exponent
// letter leaves them without commas. False where it holds a minus sign,
// which the sign rule takes in ways of its own. Kept out of the loop,
// where most figures need none of it.
[[gnu::noinline]] bool put_unusual_number(const BlockMarks *marks, const unsigned char *block, std::size_t from,
					  std::size_t n, unsigned char sign, unsigned char *cell, std::size_t width)
{
	const unsigned char *text = block + from;
	const unsigned wanted = static_cast<unsigned>((std::uint64_t{1} << n) - 1);	// n is at most STEP
	if ((equal32(text, '-') & wanted) != 0)
		return false;
	const unsigned leads = static_cast<unsigned>(marks_of_step(marks->begins, from)) & wanted;
	const unsigned characters = wanted & ~(leads << 1);	// each character's first byte
	const unsigned points = equal32(text, '.') & characters;
	const unsigned integer = points != 0 ? (points & (0u - points)) - 1 : wanted;
	const unsigned exponent = (equal32(text, 'e') | equal32(text, 'E')) & characters;
	std::size_t places = exponent != 0 ? 0 : static_cast<std::size_t>(__builtin_popcount(characters & integer));
	write_number(sign, text, n, places, leads != 0, cell, width);
	return true;
}

// The cell of the numeric field of n bytes at `from` in the block: the
// number text right-aligned, or the '#' fill. False where the loop leaves
// the field to the machine: more than STEP bytes behind the sign, or a
// minus sign other than one in front.
[[gnu::always_inline]] inline bool put_number(const BlockMarks *marks, const unsigned char *block, std::size_t from,
					      std::size_t n, NumberRule rule, unsigned char *cell, std::size_t width)
{
	// The byte at `from` is the field's first, or the structural byte that
	// ends an empty field, which is never a minus sign.
	unsigned char sign = ' ';
	if (block[from] == '-') {
		sign = '-';
		from++;
		n--;
	}
	const unsigned char *text = block + from;
	if (n > STEP)
		return false;
	const unsigned wanted = static_cast<unsigned>((std::uint64_t{1} << n) - 1);	// n is at most STEP
	const unsigned digits = range32(text, '0', '9') & wanted;
	const unsigned points = equal32(text, '.') & wanted;
	if (__builtin_expect((digits | points) != wanted, 0)) {
		if (rule == GROUP_EVERY_FIELD)
			return put_unusual_number(marks, block, from, n, sign, cell, width);
		// With -q no plain number: shown as it stands, but for a minus
		// sign inside.
		if ((equal32(text, '-') & wanted) != 0)
			return false;
		write_number(sign, text, n, 0, false, cell, width);
		return true;
	}
	// Digits and points, as most figures are: the places are the digits in
	// front of the first point, but that with -q only a plain number, one
	// point at most, between digits, has commas.
	std::size_t places = points != 0 ? lowest_bit(points) : n;
	if (rule == GROUP_PLAIN_NUMBERS) {
		// A second point, or one first or last, makes no plain number;
		// with no byte at all there are no places either.
		const unsigned ends = 1u | (wanted ^ (wanted >> 1));
		places = ((points & (points - 1)) | (points & ends)) != 0 ? 0 : places;
	}
	write_number(sign, text, n, places, false, cell, width);
	return true;
}

// Writes the row of the line that begins at `at` at `row` when the line is
// simple, and returns where the next line begins; NOT_SIMPLE where it is
// not. The structural cursor stands at the line's start, and goes on to
// the next line's. A narrow row has character cells only, none wider
// than a step, so its loop leaves out what they never need; `spreadsheet`
// is -q, and `hidden` says that the row has hidden cells.
template <bool narrow, bool spreadsheet, bool hidden>
[[gnu::always_inline]] inline std::size_t take_simple_line(const RowLayout *layout, const BlockMarks *marks,
							  const unsigned char *block, std::size_t at,
							  unsigned char *__restrict__ row,
							  const unsigned char *row_template,
							  StructuralCursor *cursor)
{
	// The template: in a narrow row, the copies behind the fields bring
	// all of it but the part in front of the first cell.
	std::memcpy(row, row_template, STEP);
	std::memcpy(row + STEP, row_template + STEP, STEP);
	if (!narrow) {
		for (std::size_t k = 2 * STEP; k < layout->length; k += 2 * STEP) {
			std::memcpy(row + k, row_template + k, STEP);
			std::memcpy(row + k + STEP, row_template + k + STEP, STEP);
		}
	}
	const std::ptrdiff_t to_template = row_template - row;

	StructuralCursor structurals = *cursor;
	std::size_t s = at;	// the next field's first byte
	std::size_t e;		// the structural byte that ends it
	for (const CellPlace *place = layout->cells;; place++) {
		if (place->kind == ROW_END) {
			// Fields behind the last cell are never shown: on to the
			// line feed, unless -q has quotes to follow there.
			do {
				e = take_structural(&structurals);
				if (e == marks->end || (spreadsheet && block[e] == QUOTE))
					return NOT_SIMPLE;
			} while (block[e] != LF);
			break;
		}
		unsigned char *cell = row + place->offset;
		const std::size_t width = place->width;
		e = take_structural(&structurals);
		unsigned char b = block[e];
		if (hidden && place->kind == HIDDEN_CELL) {
			// The field is passed over, quotes and all.
			CellFill none = {cell, 0, 0};
			if (b == QUOTE && (e != s || !put_spreadsheet_field(&none, marks, block, s, &e, &structurals)))
				return NOT_SIMPLE;
			b = block[e];
		} else if (narrow || place->kind == CHARACTER_CELL) {
			std::size_t used;
			if (b != QUOTE) {
				// The usual field: as many copies of STEP bytes as the
				// cell takes, mostly one.
				std::size_t n = e - s;
				used = n < width ? n : width;
				std::memcpy(cell, block + s, STEP);
				if (!narrow && used > STEP) {
					for (std::size_t k = STEP; k < used; k += STEP)
						std::memcpy(cell + k, block + s + k, STEP);
				}
				if (n >= width)
					cell[width - 1] = byte_at_cut(cell[width - 1], marked(marks->begins, s + width - 1));
			} else {
				CellFill fill = {cell, width, 0};
				if (!spreadsheet)
					put_toggled_field(&fill, marks, block, s, &e, &structurals);
				else if (e != s || !put_spreadsheet_field(&fill, marks, block, s, &e, &structurals))
					return NOT_SIMPLE;	// a quote inside an unquoted field is data
				used = fill.used;
				b = block[e];
			}
			std::memcpy(cell + used, cell + used + to_template, STEP);	// the blanks behind it
		} else {
			std::size_t from = s;
			std::size_t until = e;
			if (__builtin_expect(b == QUOTE, 0)) {
				if (!spreadsheet) {
					// Double quotes are data in a numeric field.
					do
						e = take_structural(&structurals);
					while (block[e] == QUOTE);
					until = e;
				} else {
					if (e != s || (until = closing_quote(block, &e, &structurals)) == NOT_SIMPLE)
						return NOT_SIMPLE;
					from = s + 1;
				}
				b = block[e];
			}
			if (!put_number(marks, block, from, until - from,
					spreadsheet ? GROUP_PLAIN_NUMBERS : GROUP_EVERY_FIELD, cell, width))
				return NOT_SIMPLE;
			std::memcpy(cell + width, cell + width + to_template, STEP);	// the tags behind it
		}
		if (b == COMMA) {
			s = e + 1;
			continue;
		}
		if (b == CR && block[e + 1] == LF)
			e = take_structural(&structurals);
		else if (b != LF)
			return NOT_SIMPLE;
		// The line ends; its other cells keep the template's blanks.
		if (narrow && place[1].kind != ROW_END)
			copy_steps(row + place[1].offset, row_template + place[1].offset, layout->length - place[1].offset);
		break;
	}
	*cursor = structurals;
	return e + 1;
}

// A row of a page for today's browsers whose line holds a byte to escape:
// it was built at `row` like any other, and goes out again through the
// writer with its cells' <, > and & as entities, found a step at a time;
// the tags around the cells stay as they are. Returns where the block's
// free room begins behind it.
unsigned char *escape_row_cells(TextWriter *out, const RowLayout *layout, unsigned char *row)
{
	static unsigned char built[TEXT_BLOCK_SIZE + STEP];
	std::memcpy(built, row, layout->length);
	commit_written(out, row);
	std::size_t pos = 0;	// bytes of the row written so far
	for (const CellPlace *place = layout->cells; place->kind != ROW_END; place++) {
		for (std::size_t k = 0; k < place->width; k += STEP) {
			std::size_t left = place->width - k;
			unsigned found = escapes32(built + place->offset + k) & (left >= STEP ? ~0u : (1u << left) - 1);
			for (; found != 0; found &= found - 1) {
				std::size_t at = place->offset + k + lowest_bit(found);
				write_bytes(out, built + pos, at - pos);
				write_escaped_bytes(out, built + at, 1);
				pos = at + 1;
			}
		}
	}
	write_bytes(out, built + pos, layout->length - pos);
	return room_for(out, 0);
}

// A row of a page for today's browsers that begins a block of rows: it was
// built at `row`, and moves behind the markup that closes the full block
// and opens the next, written through the writer where the row began.
// Returns where the row stands now, in room for the whole of it.
[[gnu::noinline]] unsigned char *begin_block_at(RowOutput *output, unsigned char *row)
{
	static unsigned char built[TEXT_BLOCK_SIZE];
	const std::size_t length = output->layout->length;
	std::memcpy(built, row, length);
	commit_written(output->out, row);
	begin_row_block(output);
	output->rows_left--;	// this row's
	unsigned char *moved = room_for(output->out, length);
	std::memcpy(moved, built, length);
	return moved;
}

// The loop for one kind of row; `web` is -w, whose rows are escaped and
// counted into blocks.
template <bool narrow, bool spreadsheet, bool hidden, bool web>
std::size_t take_lines(RowOutput *output, const BlockMarks *marks, const unsigned char *block, std::size_t at)
{
	const RowLayout *layout = output->layout;
	TextWriter *out = output->out;
	const std::size_t length = layout->length;
	const unsigned char *row_template = layout->rows[output->second_colour];
	const unsigned char *other_template = layout->rows[!output->second_colour];
	unsigned char *row = room_for(out, 0);
	const unsigned char *limit = room_end(out);
	StructuralCursor structurals = structurals_from(marks, at);
	unsigned rows_left = output->rows_left;
	for (;;) {
		if (length > static_cast<std::size_t>(limit - row)) {
			commit_written(out, row);
			row = room_for(out, length);
		}
		std::size_t e = take_simple_line<narrow, spreadsheet, hidden>(layout, marks, block, at, row,
									      row_template, &structurals);
		if (e == NOT_SIMPLE)
			break;
		if (web && __builtin_expect(rows_left-- == 0, 0)) {	// the block is full
			row = begin_block_at(output, row);
			rows_left = output->rows_left;
		}
		if (web && any_marked(marks->escapes, at, e - 1))
			row = escape_row_cells(out, layout, row);
		else
			row += length;
		at = e;
		const unsigned char *swap = row_template;
		row_template = other_template;
		other_template = swap;
	}
	commit_written(out, row);
	output->second_colour = row_template == layout->rows[SECOND_COLOUR_ROW];
	output->rows_left = rows_left;
	return at;
}

} // namespace

template <SimpleRowKind kind, bool web>
std::size_t take_simple_lines(RowOutput *row, const BlockMarks *marks, const unsigned char *block, std::size_t at)
{
	constexpr bool narrow = kind == NARROW_PLAIN_ROW || kind == NARROW_SPREADSHEET_ROW;
	constexpr bool spreadsheet = kind != NARROW_PLAIN_ROW && kind != WIDE_PLAIN_ROW;
	return take_lines<narrow, spreadsheet, kind == HIDDEN_CELLS_ROW, web>(row, marks, block, at);
}

#define SIMPLE_LINES_FOR(kind)                                                                                  \
	template std::size_t take_simple_lines<kind, false>(RowOutput *, const BlockMarks *, const unsigned char *, \
							     std::size_t);                                          \
	template std::size_t take_simple_lines<kind, true>(RowOutput *, const BlockMarks *, const unsigned char *, \
							    std::size_t);
SIMPLE_LINES_FOR(NARROW_PLAIN_ROW)
SIMPLE_LINES_FOR(WIDE_PLAIN_ROW)
SIMPLE_LINES_FOR(NARROW_SPREADSHEET_ROW)
SIMPLE_LINES_FOR(WIDE_SPREADSHEET_ROW)
SIMPLE_LINES_FOR(HIDDEN_CELLS_ROW)
#undef SIMPLE_LINES_FOR

SimpleRowKind simple_row_kind(const RowLayout *layout)
{
	if (layout->hidden)	// -q only, and never narrow
		return HIDDEN_CELLS_ROW;
	if (layout->numbers == GROUP_PLAIN_NUMBERS)
		return layout->narrow ? NARROW_SPREADSHEET_ROW : WIDE_SPREADSHEET_ROW;
	return layout->narrow ? NARROW_PLAIN_ROW : WIDE_PLAIN_ROW;
}
