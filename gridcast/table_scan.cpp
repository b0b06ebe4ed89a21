// SPDX-License-Identifier: MIT

#include "gridcast/table_scan.h"

#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"
#include "common/text_stream.h"

namespace {

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

// The machine. It takes one byte at a time, as the rules say, and writes
// the row through the row output, in place or in parts.

// How the current field treats a double quote.
inline QuoteRule quote_rule(const TableScan *scan)
{
	if (scan->spreadsheet_fields)
		return SPREADSHEET_QUOTES;
	if (scan->layout->cells[scan->cell].kind == CHARACTER_CELL)
		return TOGGLING_QUOTES;
	return NO_QUOTES;
}

// Whether the current field's cell shows a number: a numeric column's,
// but for the heading row, whose cells all show their fields' bytes.
inline bool shows_number(const TableScan *scan)
{
	return scan->layout->cells[scan->cell].kind == NUMERIC_CELL && !scan->heading_row;
}

void begin_field(TableScan *scan)
{
	scan->quoted = false;
	scan->quote_waits = false;
	scan->field_begun = false;
	scan->field_quoted = false;
	scan->pending_lead = false;
	scan->cell_used = 0;
	NumericField *field = &scan->numeric;
	field->sign = ' ';
	field->length = 0;
	field->integer_count = 0;
	field->has_exponent = false;
	field->has_double_byte = false;
	field->started = false;
	field->past_point = false;
	if (scan->cell < scan->layout->cell_count)
		keep_row_template(&scan->row, scan->layout->cells[scan->cell].offset);
}

void start_line(TableScan *scan)
{
	scan->heading_row = scan->heading_next;
	scan->heading_next = false;
	start_table_row(&scan->row, scan->heading_row);
	scan->in_line = true;
	scan->cell = 0;
	scan->skipping = scan->layout->cell_count == 0 && !scan->spreadsheet_fields;
	begin_field(scan);
}

// The number text right-aligned in the cell, or the '#' fill. A quoted
// field is shown as it was written, with no commas added.
void write_numeric_cell(TableScan *scan)
{
	static unsigned char number[MAX_WIDTH + NUMBER_SLACK];
	const NumericField *field = &scan->numeric;
	const std::size_t width = scan->layout->cells[scan->cell].width;
	std::size_t places = scan->field_quoted ? 0 : grouped_places(field);
	std::size_t length = number_length(field->length, places);
	if (!number_fits(length, width)) {
		fill_row_bytes(&scan->row, OVERFLOW_FILL, width);
		return;
	}
	group_thousands(field->sign, field->text, field->length, places, field->has_double_byte, number);
	keep_row_template(&scan->row, scan->layout->cells[scan->cell].offset + width - length);
	put_row_bytes(&scan->row, number, length);
}

// A field has ended: at its comma, at the end of the record or at a NUL.
// A character field's bytes are in the cell already.
void finish_field(TableScan *scan)
{
	if (scan->cell < scan->layout->cell_count && shows_number(scan))
		write_numeric_cell(scan);
}

// At a comma that ends the field. Fields behind the last cell are never
// read, but for their quotes, which spreadsheet fields must follow to
// find the record's end.
void end_field(TableScan *scan)
{
	finish_field(scan);
	if (scan->cell < scan->layout->cell_count)
		scan->cell++;
	if (scan->cell == scan->layout->cell_count && !scan->spreadsheet_fields)
		scan->skipping = true;
	else
		begin_field(scan);
}

void end_line(TableScan *scan)
{
	if (!scan->skipping)
		finish_field(scan);
	end_table_row(&scan->row);
	scan->in_line = false;
}

// A byte of a character field, into the cell while it has room; the cut
// leaves a blank for a byte that begins a double-byte character.
void put_character_byte(TableScan *scan, unsigned char b, bool begins_character)
{
	const std::size_t width = scan->layout->cells[scan->cell].width;
	if (scan->cell_used == width)
		return;
	if (++scan->cell_used == width)
		b = byte_at_cut(b, begins_character);
	put_row_bytes(&scan->row, &b, 1);
}

void append_numeric_byte(TableScan *scan, unsigned char b)
{
	NumericField *field = &scan->numeric;
	if (field->length < scan->layout->cells[scan->cell].width - 1)	// behind the sign position
		field->text[field->length] = b;
	field->length++;
}

// A byte of a numeric field: minus signs in front of its first other
// character are its sign; characters in front of the first point are
// places.
void put_numeric_byte(TableScan *scan, unsigned char b)
{
	NumericField *field = &scan->numeric;
	if (b == '-' && !field->started) {
		field->sign = '-';
		return;
	}
	if (b == '.') {
		field->past_point = true;
	} else if (b != '-') {
		field->started = true;
		field->integer_count += !field->past_point;
		field->has_exponent |= b == 'e' || b == 'E';
		field->has_double_byte |= is_sjis_lead_byte(b);
	}
	append_numeric_byte(scan, b);
}

// A byte of the field's data, into its cell: a lead byte begins a
// double-byte character, whose second byte is the next byte. Behind the
// last cell nothing is kept.
void put_field_byte(TableScan *scan, unsigned char b)
{
	bool lead = is_sjis_lead_byte(b);
	scan->pending_lead = lead;
	if (scan->cell == scan->layout->cell_count)
		return;
	if (shows_number(scan))
		put_numeric_byte(scan, b);
	else
		put_character_byte(scan, b, lead);
}

// The byte after a lead byte: its second byte, whatever its value.
void take_second_byte(TableScan *scan, unsigned char b)
{
	scan->pending_lead = false;
	if (scan->cell == scan->layout->cell_count)
		return;
	if (shows_number(scan))
		append_numeric_byte(scan, b);
	else
		put_character_byte(scan, b, false);
}

// A byte of a field, not a second byte, CR, LF or NUL, by the field's
// quote rule.
void take_field_byte(TableScan *scan, unsigned char b)
{
	switch (quote_rule(scan)) {
	case TOGGLING_QUOTES:
		// A double quote flips the quoted state and is dropped; a comma
		// in quotes is data.
		if (b == QUOTE) {
			scan->quoted = !scan->quoted;
			return;
		}
		if (b == COMMA && !scan->quoted) {
			end_field(scan);
			return;
		}
		break;
	case NO_QUOTES:
		if (b == COMMA) {
			end_field(scan);
			return;
		}
		break;
	case SPREADSHEET_QUOTES:
		// A field that begins with a double quote runs to the quote that
		// closes it; inside it "" is one double quote and a comma is
		// data. Any other double quote is data.
		if (scan->quoted) {
			if (b == QUOTE) {
				scan->quote_waits = true;
				return;
			}
			break;
		}
		if (b == QUOTE && !scan->field_begun) {
			scan->field_begun = true;
			scan->field_quoted = true;
			scan->quoted = true;
			return;
		}
		scan->field_begun = true;
		if (b == COMMA) {
			end_field(scan);
			return;
		}
		break;
	}
	put_field_byte(scan, b);
}

// One record byte by byte, from its start or from where it stood at the
// end of the block before. Returns behind the line feed that ends it, or
// at the block's end.
const unsigned char *run_machine(TableScan *scan, const unsigned char *p, const unsigned char *end)
{
	while (p < end) {
		unsigned char b = *p++;
		if (b == CR)
			continue;	// dropped wherever it stands, so it begins no record
		if (!scan->in_line)
			start_line(scan);
		if (scan->skipping) {
			// Up to the line feed, which ends the record, quotes or not.
			if (b != LF) {
				const void *lf = std::memchr(p, LF, static_cast<std::size_t>(end - p));
				if (lf == nullptr)
					return end;
				p = static_cast<const unsigned char *>(lf) + 1;
			}
			end_line(scan);
			return p;
		}
		if (b == 0) {	// the record's text ends; a lead byte before it stands alone
			finish_field(scan);
			scan->skipping = true;
			continue;
		}
		if (scan->pending_lead && b != LF) {
			take_second_byte(scan, b);
			continue;
		}
		scan->pending_lead = false;	// before a line feed a lead byte stands alone
		if (scan->quote_waits) {
			// The byte after a double quote inside quotes: another one is
			// a double quote of the data, anything else follows the
			// quotes' end.
			scan->quote_waits = false;
			if (b == QUOTE) {
				put_field_byte(scan, b);
				continue;
			}
			scan->quoted = false;
		}
		if (b == LF) {
			if (scan->quoted && quote_rule(scan) == SPREADSHEET_QUOTES) {
				put_field_byte(scan, ' ');	// a line of a multi-line cell ends
				continue;
			}
			end_line(scan);
			return p;
		}
		take_field_byte(scan, b);
	}
	return p;
}

// The fast loop. It finds the fields from the block's marks, writes each
// line's row in the output block behind what is there, and counts it in
// only when the whole line is taken, so a line it leaves goes to the
// machine from its start as if nothing had happened. It works with fixed
// copies of STEP bytes, which may run past what they keep: the reader's
// slack covers the input, the writer's slack the output. The row template
// is copied first, and behind each cell's bytes the template's next STEP
// bytes are copied back over what they overran; in a narrow row those
// copies bring the whole template but its head, so only that is copied
// first. A row must fit the output block, and lines where a structural
// byte is a second byte (in no valid Shift-JIS) are left to the machine.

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

// A character field [s, e) that holds double quotes, into its cell: the
// bytes between quotes are copied a stretch at a time, and a comma inside
// quotes is one of them. Leaves e at the structural byte that ends the
// field; returns how many bytes the cell took.
[[gnu::always_inline]] inline std::size_t put_quoted_field(const BlockMarks *marks, const unsigned char *block,
							  std::size_t s, std::size_t *end_of_field,
							  unsigned char *cell, std::size_t width,
							  StructuralCursor *structurals)
{
	std::size_t used = 0;
	std::size_t stretch = s;
	bool quoted = false;
	for (std::size_t e = *end_of_field;; e = take_structural(structurals)) {
		if (block[e] == COMMA && quoted)
			continue;
		std::size_t n = e - stretch < width - used ? e - stretch : width - used;
		copy_steps(cell + used, block + stretch, n);
		used += n;
		if (n > 0 && used == width)
			cell[width - 1] = byte_at_cut(cell[width - 1], marked(marks->begins, stretch + n - 1));
		if (block[e] != QUOTE) {
			*end_of_field = e;
			return used;
		}
		quoted = !quoted;
		stretch = e + 1;
	}
}

// Writes the row of the line that begins at `at` at `row` when the line is
// simple, and returns where the next line begins; NOT_SIMPLE where it is
// not. The structural cursor stands at the line's start, and goes on to
// the next line's. A narrow row has character cells only, none wider
// than a step, so its loop leaves out what they never need.
template <bool narrow>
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
			// Fields behind the last cell are never read: on to the line
			// feed.
			do {
				e = take_structural(&structurals);
				if (e == marks->end)
					return NOT_SIMPLE;
			} while (block[e] != LF);
			break;
		}
		unsigned char *cell = row + place->offset;
		const std::size_t width = place->width;
		e = take_structural(&structurals);
		unsigned char b = block[e];
		if (narrow || place->kind == CHARACTER_CELL) {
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
				used = put_quoted_field(marks, block, s, &e, cell, width, &structurals);
				b = block[e];
			}
			std::memcpy(cell + used, cell + used + to_template, STEP);	// the blanks behind it
		} else {
			// Digits and points behind an optional minus, up to STEP of
			// them, checked whole with one compare.
			const unsigned char *text = block + s;
			std::size_t n = e - s;
			unsigned char sign = ' ';
			if (n > 0 && text[0] == '-') {
				sign = '-';
				text++;
				n--;
			}
			if (n > STEP)
				return NOT_SIMPLE;
			unsigned wanted = n == STEP ? ~0u : (1u << n) - 1;
			unsigned points = equal32(text, '.') & wanted;
			if (((range32(text, '0', '9') | points) & wanted) != wanted || b == QUOTE)
				return NOT_SIMPLE;
			std::size_t places = points == 0 ? n : lowest_bit(points);
			std::size_t length = number_length(n, places);
			if (number_fits(length, width)) {
				group_thousands(sign, text, n, places, false, cell + width - length);
			} else {
				for (std::size_t k = 0; k < width; k += STEP)
					std::memcpy(cell + k, HASHES, STEP);
			}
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

// Takes simple lines one after another from `at`, a line's start, and
// returns the start of the first line that is not simple, or of none at
// the block's end: a line where a field ends other than at a comma or a
// line end (at a NUL, a lone CR, a quote in a numeric field, another
// control byte, the block's end), or holds a number the loop does not
// know. Its pointers stay in locals from line to line and go back into
// the writer and the row output where it returns.
std::size_t take_simple_lines(TableScan *scan, const unsigned char *block, std::size_t at)
{
	const RowLayout *layout = scan->layout;
	const BlockMarks *marks = &scan->marks;
	TextWriter *out = scan->row.out;
	const std::size_t length = layout->length;
	const unsigned char *row_template = layout->rows[scan->row.second_colour];
	const unsigned char *other_template = layout->rows[!scan->row.second_colour];
	unsigned char *row = out->block + out->used;
	StructuralCursor structurals = structurals_from(marks, at);
	for (;;) {
		if (length > static_cast<std::size_t>(out->block + out->capacity - row)) {
			out->used = static_cast<std::size_t>(row - out->block);
			flush_text_writer(out);
			row = out->block;
		}
		std::size_t e = layout->narrow
				    ? take_simple_line<true>(layout, marks, block, at, row, row_template, &structurals)
				    : take_simple_line<false>(layout, marks, block, at, row, row_template, &structurals);
		if (e == NOT_SIMPLE)
			break;
		row += length;
		at = e;
		const unsigned char *swap = row_template;
		row_template = other_template;
		other_template = swap;
	}
	out->used = static_cast<std::size_t>(row - out->block);
	scan->row.second_colour = row_template == layout->rows[1];
	return at;
}
} // namespace

void start_table_scan(TableScan *scan, const RowLayout *layout, const TableOptions *options, TextWriter *out)
{
	scan->layout = layout;
	scan->in_line = false;
	scan->spreadsheet_fields = options->spreadsheet_fields;
	scan->heading_next = options->heading;
	start_row_output(&scan->row, out, layout);
}

void scan_table_block(TableScan *scan, const unsigned char *block, const unsigned char *end)
{
	const unsigned char *p = block;
	while (p < end && (scan->in_line || scan->heading_next))
		p = run_machine(scan, p, end);	// a line begun in the block before, or the heading
	bool fast = scan->layout->whole && !scan->spreadsheet_fields && p < end;
	if (fast) {
		mark_block(block, static_cast<std::size_t>(p - block), static_cast<std::size_t>(end - block), &scan->marks);
		fast = !scan->marks.second_structural;
	}
	while (p < end) {
		if (fast) {
			p = block + take_simple_lines(scan, block, static_cast<std::size_t>(p - block));
			if (p == end)
				break;
		}
		p = run_machine(scan, p, end);
	}
}

void finish_table_scan(TableScan *scan)
{
	if (scan->in_line)
		end_line(scan);
}
