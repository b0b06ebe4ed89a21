// SPDX-License-Identifier: MIT
// The fast loop as a template on the CPU form, whose entry points
// simple_lines.cpp and simple_lines_avx2.cpp instantiate, each compiled
// for its form.
//
// The loop writes each line's row in the output block behind what is
// there, and counts it in only when the whole line is taken. It writes the
// row from left to right: the template's head, then each cell's bytes and
// the template from behind them to the next cell's bytes, so a cell's
// text may have more bytes than columns (UTF-8) and the row is as long as
// it comes out. It works with fixed copies of STEP bytes, which may run
// past what they keep: the reader's slack covers the input, the writer's
// slack the output, and the next copy writes over what one overran. Lines
// where a structural byte is a second byte (in no valid Shift-JIS) never
// come here: their block goes to the machine.

#ifndef GRIDCAST_SIMPLE_LINES_STEPS_H
#define GRIDCAST_SIMPLE_LINES_STEPS_H

#include "gridcast/simple_lines.h"

#include <cstdint>
#include <cstring>

#include "common/byte_search.h"
#include "common/character_model.h"
#include "common/utf8_step_columns.h"
#include "gridcast/cell_format.h"
#include "gridcast/figure_grouping.h"
#include "gridcast/row_blocks.h"

namespace simple_line_steps {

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

// The columns of the UTF-8 character of n bytes at p, from C2 on, or 0
// where the loop leaves it to the machine: one of no columns, which goes
// with the character in front of it, and U+200D, which joins the one
// behind it.
inline std::size_t fast_columns(const unsigned char *p, std::size_t n)
{
	const std::uint32_t c = utf8_code_point(p, n);
	return c == ZERO_WIDTH_JOINER ? 0 : code_point_columns(c);
}

// What a cut of a field's text into the room of its cell takes: its bytes
// and the columns they fill, then a blank where the cut leaves no room for
// a character of two columns (Shift-JIS: a lead byte at the cut); and
// false in `simple` where the text holds what the loop leaves to the
// machine.
struct TextCut {
	std::size_t bytes;
	std::size_t columns;
	bool blank;
	bool simple;
};

// UTF-8, a character at a time from `bytes` and `columns` of the cut so
// far: for the characters that the steps leave to it.
[[gnu::noinline]] inline TextCut walk_utf8_cut(const unsigned char *p, std::size_t n, std::size_t room, std::size_t bytes,
					      std::size_t columns)
{
	while (bytes < n && columns < room) {
		if (p[bytes] < 0x80) {
			bytes++;
			columns++;
			continue;
		}
		const std::size_t k = utf8_sequence_length(p[bytes]);
		const std::size_t c = fast_columns(p + bytes, k);
		if (c == 0)
			return {0, 0, false, false};
		if (columns + c > room)
			return {bytes, columns, true, true};	// two columns, one left
		bytes += k;
		columns += c;
	}
	// What follows the cut must not be a character of no columns, which
	// would go with the one in front of it.
	if (bytes < n && p[bytes] >= 0x80 && fast_columns(p + bytes, utf8_sequence_length(p[bytes])) == 0)
		return {0, 0, false, false};
	return {bytes, columns, false, true};
}

// The columns of the characters that begin in front of byte k of a step.
inline std::size_t columns_before(const Utf8StepColumns &c, std::size_t k)
{
	const unsigned front = k >= STEP ? ~0u : (1u << k) - 1;
	return static_cast<std::size_t>(__builtin_popcount(c.one & front) + 2 * __builtin_popcount(c.two & front));
}

template <CpuForm form, CharacterModel model>
[[gnu::always_inline]] inline TextCut cut_text(const BlockMarks *marks, const unsigned char *block, std::size_t from,
					       std::size_t n, std::size_t room)
{
	if (model == SHIFT_JIS_MODEL) {
		if (n >= room && room > 0 && marked(marks->begins, from + room - 1))
			return {room - 1, room - 1, true, true};
		return {n < room ? n : room, n < room ? n : room, false, true};
	}
	// UTF-8: a step at a time, each character's columns told by the step
	// (utf8_step_columns.h) but where it holds others. A step takes its
	// whole characters: one of three bytes that begins in its last two
	// goes to the next step.
	const unsigned char *p = block + from;
	if (n <= STEP && (high32<form>(p) & ((std::uint64_t{1} << n) - 1)) == 0) {
		// A field of ASCII in one step, as most are: a column a byte.
		const std::size_t k = n < room ? n : room;
		return {k, k, false, true};
	}
	std::size_t bytes = 0, columns = 0;
	while (bytes < n && columns < room) {
		const std::size_t rest = n - bytes;
		std::size_t whole = rest < STEP ? rest : STEP;
		const unsigned front = whole >= STEP ? ~0u : (1u << whole) - 1;
		const unsigned high = high32<form>(p + bytes);
		if ((high & front) == 0) {
			// ASCII, a column a byte.
			const std::size_t take = whole < room - columns ? whole : room - columns;
			bytes += take;
			columns += take;
			continue;
		}
		const Utf8StepColumns c = utf8_step_columns<form>(p + bytes);
		if ((c.other & front) != 0)
			return walk_utf8_cut(p, n, room, bytes, columns);
		const unsigned cut_threes = (c.two | (c.one & high)) & front & ~(front >> 2);
		if (cut_threes != 0 && rest > STEP)
			whole = lowest_bit(cut_threes);
		const std::size_t step_columns = columns_before(c, whole);
		if (columns + step_columns <= room) {
			bytes += whole;
			columns += step_columns;
			continue;
		}
		// The cut is in this step: in front of the first character that
		// does not fit, the largest k whose characters fit.
		const std::size_t left = room - columns;
		std::size_t lo = 0, hi = whole;	// columns_before(lo) <= left < columns_before(hi)
		while (hi - lo > 1) {
			const std::size_t mid = (lo + hi) / 2;
			if (columns_before(c, mid) <= left)
				lo = mid;
			else
				hi = mid;
		}
		bytes += lo;
		columns += columns_before(c, lo);
		return {bytes, columns, columns < room, true};	// a blank where two columns found one
	}
	if (bytes < n && p[bytes] >= 0x80 && fast_columns(p + bytes, utf8_sequence_length(p[bytes])) == 0)
		return {0, 0, false, false};
	return {bytes, columns, false, true};
}

// Where a character field's bytes go: the cell, its width, the columns it
// has taken and, in UTF-8, the bytes; and whether what it took is simple.
struct CellFill {
	unsigned char *cell;
	std::size_t width;
	std::size_t used;
	std::size_t bytes;
	bool simple;
};

// Adds the field's bytes [from, until) of the block to the cell, as far as
// it has room; in Shift-JIS, where they fill it, the cut leaves a blank
// for a byte that begins a double-byte character.
template <CpuForm form, CharacterModel model>
[[gnu::always_inline]] inline void add_stretch(CellFill *fill, const BlockMarks *marks, const unsigned char *block,
					       std::size_t from, std::size_t until)
{
	if (model == SHIFT_JIS_MODEL) {
		std::size_t room = fill->width - fill->used;
		std::size_t n = until - from < room ? until - from : room;
		copy_steps(fill->cell + fill->used, block + from, n);
		fill->used += n;
		if (n > 0 && fill->used == fill->width)
			fill->cell[fill->width - 1] =
			    byte_at_cut(fill->cell[fill->width - 1], marked(marks->begins, from + n - 1));
		return;
	}
	const TextCut cut = cut_text<form, model>(marks, block, from, until - from, fill->width - fill->used);
	unsigned char *o = fill->cell + fill->bytes;
	copy_steps(o, block + from, cut.bytes);
	o += cut.bytes;
	if (cut.blank)
		*o++ = ' ';
	fill->bytes = static_cast<std::size_t>(o - fill->cell);
	fill->used += cut.columns + cut.blank;
	fill->simple &= cut.simple;
}

// A character field from s that holds double quotes, each flipping the
// quoted state: the bytes between them are copied a stretch at a time,
// and a comma inside quotes is one of them. *e is the field's first
// structural byte, and is left at the one that ends the field.
template <CpuForm form, CharacterModel model>
[[gnu::always_inline]] inline void put_toggled_field(CellFill *fill, const BlockMarks *marks, const unsigned char *block,
						     std::size_t s, std::size_t *e, StructuralCursor *structurals)
{
	std::size_t stretch = s;
	bool quoted = false;
	for (std::size_t at = *e;; at = take_structural(structurals)) {
		if (block[at] == COMMA && quoted)
			continue;
		add_stretch<form, model>(fill, marks, block, stretch, at);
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
template <CpuForm form, CharacterModel model>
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
		add_stretch<form, model>(fill, marks, block, stretch, q + doubled);	// of "" one stays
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

// The number text of n bytes at text, `columns` columns wide with its sign
// position and commas, right-aligned in the cell, or the '#' fill; returns
// the end of the cell's bytes. In Shift-JIS the cell's blanks are there
// already; in UTF-8 they come from the template, and a text of more bytes
// than columns ends the cell behind its width.
template <CpuForm form, CharacterModel model>
[[gnu::always_inline]] inline unsigned char *write_number(unsigned char sign, const unsigned char *text, std::size_t n,
							  std::size_t columns, std::size_t places, bool multibyte,
							  const unsigned char *blanks, std::size_t width,
							  unsigned char *cell)
{
	const std::size_t commas = commas_for(places);
	const std::size_t length = 1 + columns + commas;
	if (!number_fits(length, width)) {
		for (std::size_t k = 0; k < width; k += STEP)
			std::memcpy(cell + k, HASHES, STEP);
		return cell + width;
	}
	if (model == UTF8_MODEL)
		copy_steps(cell, blanks, width - length);
	unsigned char *number = cell + width - length;
	if (!multibyte && n + commas <= GROUPED_BYTES) {
		group_figure<form>(sign, text, n, places, number);
	} else {
		group_thousands<model>(sign, text, n, places, multibyte, number);
	}
	return number + 1 + n + commas;
}

// The cell of a numeric field of n bytes at `from` in the block, behind
// its sign, that holds more than digits and points, by the table's rule:
// every character in front of the first point is a place, and an exponent
// letter leaves them without commas. False where it holds a minus sign,
// which the sign rule takes in ways of its own. Kept out of the loop,
// where most figures need none of it.
template <CharacterModel model>
[[gnu::noinline]] unsigned char *put_unusual_number(const BlockMarks *marks, const unsigned char *block,
						    std::size_t from, std::size_t n, unsigned char sign,
						    const unsigned char *blanks, std::size_t width, unsigned char *cell)
{
	const unsigned char *text = block + from;
	const unsigned wanted = static_cast<unsigned>((std::uint64_t{1} << n) - 1);	// n is at most STEP
	if ((equal32(text, '-') & wanted) != 0)
		return nullptr;
	const unsigned leads = static_cast<unsigned>(marks_of_step(marks->begins, from)) & wanted;
	const unsigned characters = wanted & ~(leads << 1);	// each character's first byte
	const unsigned points = equal32(text, '.') & characters;
	const unsigned integer = points != 0 ? (points & (0u - points)) - 1 : wanted;
	const unsigned exponent = (equal32(text, 'e') | equal32(text, 'E')) & characters;
	std::size_t places = exponent != 0 ? 0 : static_cast<std::size_t>(__builtin_popcount(characters & integer));
	return write_number<BASE_FORM, model>(sign, text, n, n, places, leads != 0, blanks, width, cell);
}

// The same for a UTF-8 numeric field that holds characters of several
// bytes: each is a place where it stands in front of the first point, and
// fills its columns; with -q (`plain_only`) the field is no plain number,
// and is shown as it stands. False where it holds a minus sign, or a
// character of no columns.
[[gnu::noinline]] inline unsigned char *put_utf8_number(const unsigned char *text, std::size_t n, unsigned char sign,
						 bool plain_only, const unsigned char *blanks, std::size_t width,
						 unsigned char *cell)
{
	std::size_t places = 0, columns = 0;
	bool point = false, exponent = false;
	for (std::size_t at = 0; at < n;) {
		const unsigned char b = text[at];
		if (b < 0x80) {
			if (b == '-')
				return nullptr;
			point |= b == '.';
			exponent |= b == 'e' || b == 'E';
			places += !point;
			columns++;
			at++;
			continue;
		}
		const std::size_t k = utf8_sequence_length(b);
		const std::size_t c = fast_columns(text + at, k);
		if (c == 0)
			return nullptr;
		places += !point;
		columns += c;
		at += k;
	}
	return write_number<BASE_FORM, UTF8_MODEL>(sign, text, n, columns, plain_only || exponent ? 0 : places, true, blanks, width,
					cell);
}

// The cell of the numeric field of n bytes at `from` in the block: the
// number text right-aligned, or the '#' fill; returns the end of the
// cell's bytes. Null where the loop leaves the field to the machine: more
// than STEP bytes behind the sign, or a minus sign other than one in front.
template <CpuForm form, CharacterModel model>
[[gnu::always_inline]] inline unsigned char *put_number(const BlockMarks *marks, const unsigned char *block,
							std::size_t from, std::size_t n, NumberRule rule,
							const unsigned char *blanks, std::size_t width, unsigned char *cell)
{
	// The byte at `from` is the field's first, or the structural byte that
	// ends an empty field, which is never a minus sign.
	const bool minus = block[from] == '-';
	const unsigned char sign = minus ? '-' : ' ';
	from += minus;
	n -= minus;
	const unsigned char *text = block + from;
	if (n > STEP)
		return nullptr;
	const unsigned wanted = static_cast<unsigned>((std::uint64_t{1} << n) - 1);	// n is at most STEP
	const unsigned digits = range32<form>(text, '0', '9') & wanted;
	const unsigned points = equal32<form>(text, '.') & wanted;
	if (__builtin_expect((digits | points) != wanted, 0)) {
		if (model == UTF8_MODEL && (high32<form>(text) & wanted) != 0)
			return put_utf8_number(text, n, sign, rule == GROUP_PLAIN_NUMBERS, blanks, width, cell);
		if (rule == GROUP_EVERY_FIELD)
			return put_unusual_number<model>(marks, block, from, n, sign, blanks, width, cell);
		// With -q no plain number: shown as it stands, but for a minus
		// sign inside.
		if ((equal32(text, '-') & wanted) != 0)
			return nullptr;
		return write_number<form, model>(sign, text, n, n, 0, false, blanks, width, cell);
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
	return write_number<form, model>(sign, text, n, n, places, false, blanks, width, cell);
}

// Where each cell of a row stands in the output, for -w's escapes.
struct CellSpan {
	std::size_t from;
	std::size_t until;
};

// Writes the row of the line that begins at `at` at `row` when the line is
// simple, and returns where the next line begins, the row's end in
// *row_end; NOT_SIMPLE where it is not. The structural cursor stands at
// the line's start, and goes on to the next line's. A narrow row has
// character cells only, none wider than a step, so its loop leaves out
// what they never need; `spreadsheet` is -q, and `hidden` says that the
// row has hidden cells; with `web` each cell's place in the row goes to
// `spans`.
//
// In Shift-JIS a cell's bytes are its columns, so every cell stands at its
// place in the template: the template is copied first, and behind each
// cell's bytes its next STEP bytes are copied back over what they overran;
// in a narrow row those copies bring the whole template but its head, so
// only that is copied first. In UTF-8 a cell stands behind its place by as
// many bytes as the cells in front of it have more bytes than columns, so
// the row goes out from left to right, the template from behind each
// cell's text up to the next cell's.
template <CpuForm form, CharacterModel model, bool narrow, bool spreadsheet, bool hidden, bool web>
[[gnu::always_inline]] inline std::size_t take_simple_line(const RowLayout *layout, const BlockMarks *marks,
							  const unsigned char *block, std::size_t at,
							  unsigned char *__restrict__ row,
							  const unsigned char *row_template,
							  StructuralCursor *cursor, unsigned char **row_end,
							  CellSpan *spans)
{
	constexpr bool in_place = model == SHIFT_JIS_MODEL;
	std::memcpy(row, row_template, STEP);
	std::memcpy(row + STEP, row_template + STEP, STEP);
	if (in_place && !narrow) {
		for (std::size_t k = 2 * STEP; k < layout->length; k += 2 * STEP) {
			std::memcpy(row + k, row_template + k, STEP);
			std::memcpy(row + k + STEP, row_template + k + STEP, STEP);
		}
	} else if (!in_place && layout->cells[0].offset > 2 * STEP) {
		copy_steps(row + 2 * STEP, row_template + 2 * STEP, layout->cells[0].offset - 2 * STEP);
	}
	const std::ptrdiff_t to_template = row_template - row;
	std::size_t extra = 0;	// UTF-8: the bytes of the cells so far beyond their columns

	StructuralCursor structurals = *cursor;
	std::size_t s = at;	// the next field's first byte
	std::size_t e;		// the structural byte that ends it
	const CellPlace *place = layout->cells;
	for (;; place++) {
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
		unsigned char *cell = row + place->offset + extra;
		const std::size_t width = place->width;
		const unsigned char *cell_template = row_template + place->offset;
		if (web)
			spans->from = static_cast<std::size_t>(cell - row);
		e = take_structural(&structurals);
		unsigned char b = block[e];
		std::size_t used = 0;	// columns of the cell's text
		unsigned char *o;	// behind the cell's text
		if (hidden && place->kind == HIDDEN_CELL) {
			// The field is passed over, quotes and all.
			CellFill none = {cell, 0, 0, 0, true};
			if (b == QUOTE && (e != s || !put_spreadsheet_field<form, model>(&none, marks, block, s, &e, &structurals)))
				return NOT_SIMPLE;
			b = block[e];
			o = cell;
		} else if (narrow || place->kind == CHARACTER_CELL) {
			if (b != QUOTE) {
				// The usual field: as many copies of STEP bytes as the
				// cell takes, mostly one.
				const std::size_t n = e - s;
				if (in_place) {
					used = n < width ? n : width;
					std::memcpy(cell, block + s, STEP);
					if (!narrow && used > STEP) {
						for (std::size_t k = STEP; k < used; k += STEP)
							std::memcpy(cell + k, block + s + k, STEP);
					}
					if (n >= width)
						cell[width - 1] = byte_at_cut(cell[width - 1], marked(marks->begins, s + width - 1));
					o = cell + used;
				} else {
					const TextCut cut = cut_text<form, model>(marks, block, s, n, width);
					if (!cut.simple)
						return NOT_SIMPLE;
					copy_steps(cell, block + s, cut.bytes);
					o = cell + cut.bytes;
					if (cut.blank)
						*o++ = ' ';
					used = cut.columns + cut.blank;
				}
			} else {
				CellFill fill = {cell, width, 0, 0, true};
				if (!spreadsheet)
					put_toggled_field<form, model>(&fill, marks, block, s, &e, &structurals);
				else if (e != s || !put_spreadsheet_field<form, model>(&fill, marks, block, s, &e, &structurals))
					return NOT_SIMPLE;	// a quote inside an unquoted field is data
				if (!in_place && !fill.simple)
					return NOT_SIMPLE;
				used = fill.used;
				o = cell + (in_place ? fill.used : fill.bytes);
				b = block[e];
			}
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
			o = put_number<form, model>(marks, block, from, until - from,
					      spreadsheet ? GROUP_PLAIN_NUMBERS : GROUP_EVERY_FIELD, cell_template, width, cell);
			if (o == nullptr)
				return NOT_SIMPLE;
			used = width;
		}
		// The template behind the cell's text: in place its next STEP
		// bytes, the rest of it is there; else up to the next cell's text.
		if (in_place) {
			std::memcpy(o, cell + used + to_template, STEP);
		} else {
			const std::size_t gap = place[1].offset - place->offset - used;
			std::memcpy(o, cell_template + used, STEP);
			if (gap > STEP)
				copy_steps(o + STEP, cell_template + used + STEP, gap - STEP);
			extra += static_cast<std::size_t>(o - cell) - used;
		}
		if (web) {
			spans->until = place->offset + used + extra;
			spans++;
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
		if (web) {
			for (const CellPlace *rest = place + 1; rest->kind != ROW_END; rest++, spans++)
				*spans = {0, 0};
		}
		if (narrow || !in_place) {
			const std::size_t rest = place[1].offset;
			if (in_place && place[1].kind != ROW_END)
				copy_steps(row + rest, row_template + rest, layout->length - rest);
			else if (!in_place)
				copy_steps(row + rest + extra, row_template + rest, layout->length - rest);
		}
		break;
	}
	if (!in_place && place->kind == ROW_END)	// the template behind the last cell is there up to its closing
		copy_steps(row + layout->closing_offset + extra, row_template + layout->closing_offset,
			   layout->length - layout->closing_offset);
	*row_end = row + layout->length + extra;
	*cursor = structurals;
	return e + 1;
}

// A row of a page for today's browsers whose line holds a byte to escape:
// it was built from `row` to `end` like any other, and goes out again
// through the writer with its cells' <, > and & as entities, found a step
// at a time; the tags around the cells stay as they are. Returns where the
// block's free room begins behind it.
[[gnu::noinline]] inline unsigned char *escape_row_cells(TextWriter *out, const RowLayout *layout, unsigned char *row, const unsigned char *end,
				const CellSpan *spans)
{
	static unsigned char built[3 * (TEXT_BLOCK_SIZE + WRITE_SLACK)];
	const std::size_t length = static_cast<std::size_t>(end - row);
	std::memcpy(built, row, length);
	commit_written(out, row);
	std::size_t pos = 0;	// bytes of the row written so far
	for (const CellPlace *place = layout->cells; place->kind != ROW_END; place++, spans++) {
		for (std::size_t k = spans->from; k < spans->until; k += STEP) {
			std::size_t left = spans->until - k;
			unsigned found = escapes32(built + k) & (left >= STEP ? ~0u : (1u << left) - 1);
			for (; found != 0; found &= found - 1) {
				std::size_t at = k + lowest_bit(found);
				write_bytes(out, built + pos, at - pos);
				write_escaped_bytes(out, built + at, 1);
				pos = at + 1;
			}
		}
	}
	write_bytes(out, built + pos, length - pos);
	return room_for(out, 0);
}

// A row of a page for today's browsers that begins a block of rows: it was
// built from `row` to `end`, and moves behind the markup that closes the
// full block and opens the next, written through the writer where the row
// began. Returns where the row stands now, in room for the whole of it.
[[gnu::noinline]] inline unsigned char *begin_block_at(RowOutput *output, unsigned char *row, const unsigned char *end)
{
	static unsigned char built[3 * (TEXT_BLOCK_SIZE + WRITE_SLACK)];
	const std::size_t length = static_cast<std::size_t>(end - row);
	std::memcpy(built, row, length);
	commit_written(output->out, row);
	begin_row_block(output);
	output->rows_left--;	// this row's
	unsigned char *moved = room_for(output->out, length);
	std::memcpy(moved, built, length);
	return moved;
}

// The loop for one kind of row; `web` is -w, whose rows are escaped and
// counted into blocks. A row of UTF-8 has at most three bytes a column.
template <CpuForm form, CharacterModel model, bool narrow, bool spreadsheet, bool hidden, bool web>
std::size_t take_lines(RowOutput *output, const BlockMarks *marks, const unsigned char *block, std::size_t at)
{
	const RowLayout *layout = output->layout;
	TextWriter *out = output->out;
	const std::size_t room = (model == UTF8_MODEL ? 3 : 1) * layout->length;
	const unsigned char *row_template = layout->rows[output->second_colour];
	const unsigned char *other_template = layout->rows[!output->second_colour];
	static CellSpan spans[MAX_COLUMNS];
	unsigned char *row = room_for(out, 0);
	const unsigned char *limit = room_end(out);
	StructuralCursor structurals = structurals_from(marks, at);
	unsigned rows_left = output->rows_left;
	for (;;) {
		if (room > static_cast<std::size_t>(limit - row)) {
			commit_written(out, row);
			row = room_for(out, room);
		}
		unsigned char *row_end;
		std::size_t e = take_simple_line<form, model, narrow, spreadsheet, hidden, web>(layout, marks, block, at, row,
											  row_template, &structurals, &row_end,
											  spans);
		if (e == NOT_SIMPLE)
			break;
		if (web && __builtin_expect(rows_left-- == 0, 0)) {	// the block is full
			unsigned char *moved = begin_block_at(output, row, row_end);
			row_end = moved + (row_end - row);
			row = moved;
			rows_left = output->rows_left;
		}
		if (web && any_marked(marks->escapes, at, e - 1))
			row = escape_row_cells(out, layout, row, row_end, spans);
		else
			row = row_end;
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

template <CpuForm form, CharacterModel model, SimpleRowKind kind, bool web>
[[gnu::always_inline]] inline std::size_t take_simple_lines_in(RowOutput *row, const BlockMarks *marks,
							       const unsigned char *block, std::size_t at)
{
	constexpr bool narrow = kind == NARROW_PLAIN_ROW || kind == NARROW_SPREADSHEET_ROW;
	constexpr bool spreadsheet = kind != NARROW_PLAIN_ROW && kind != WIDE_PLAIN_ROW;
	return take_lines<form, model, narrow, spreadsheet, kind == HIDDEN_CELLS_ROW, web>(row, marks, block, at);
}

} // namespace simple_line_steps

// The entry points of one form, for every model, kind of row and -w;
// `attributes` are those of the form's functions.
#define SIMPLE_LINES_ENTRY(attributes, form, model, kind, web)                                                  \
	template <>                                                                                             \
	attributes std::size_t take_simple_lines<form, model, kind, web>(                                        \
	    RowOutput * row, const BlockMarks *marks, const unsigned char *block, std::size_t at)                \
	{                                                                                                       \
		return simple_line_steps::take_simple_lines_in<form, model, kind, web>(row, marks, block, at);  \
	}
#define SIMPLE_LINES_OF_KIND(attributes, form, model, kind)                                                     \
	SIMPLE_LINES_ENTRY(attributes, form, model, kind, false)                                                \
	SIMPLE_LINES_ENTRY(attributes, form, model, kind, true)
#define SIMPLE_LINES_OF_MODEL(attributes, form, model)                                                          \
	SIMPLE_LINES_OF_KIND(attributes, form, model, NARROW_PLAIN_ROW)                                         \
	SIMPLE_LINES_OF_KIND(attributes, form, model, WIDE_PLAIN_ROW)                                           \
	SIMPLE_LINES_OF_KIND(attributes, form, model, NARROW_SPREADSHEET_ROW)                                   \
	SIMPLE_LINES_OF_KIND(attributes, form, model, WIDE_SPREADSHEET_ROW)                                     \
	SIMPLE_LINES_OF_KIND(attributes, form, model, HIDDEN_CELLS_ROW)
#define SIMPLE_LINES_OF_FORM(attributes, form)                                                                  \
	SIMPLE_LINES_OF_MODEL(attributes, form, SHIFT_JIS_MODEL)                                                \
	SIMPLE_LINES_OF_MODEL(attributes, form, UTF8_MODEL)

#endif
