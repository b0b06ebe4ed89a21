// SPDX-License-Identifier: MIT

#include "gridcast/cell_format.h"

#include <cstring>

#include "common/byte_search.h"
#include "common/sjis.h"

namespace {

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

// Fits a stretch of a character field into the cell: writes as many of
// its bytes as the cell has room for; the template has already padded it.
// When the cell fills, its last byte becomes a blank if it begins a
// double-byte character, whose second byte would lie past the cut; a
// character must begin at p. The bytes come from the input block, which
// may be read past its end. It runs for every stretch of every field, so
// it is kept inline.
[[gnu::always_inline]] inline void fit_character_cell(TableScan *scan, const unsigned char *p, std::size_t n,
							 std::size_t width)
{
	std::size_t room = width - scan->cell_used;
	if (n < room) {
		if (n <= SHORT_COPY)
			put_short_row_bytes(&scan->row, p, n);
		else
			put_row_bytes(&scan->row, p, n);
		scan->cell_used += n;
	} else if (room > 0) {
		bool cut_inside = begins_double_byte(p, p + room - 1);
		put_row_bytes(&scan->row, p, cut_inside ? room - 1 : room);	// the template's blank stays
		scan->cell_used = width;
	}
}

// Whether a field that begins with b may be plain: not with a byte of 0x80
// or more, such as every double-byte character's.
inline bool may_be_plain(unsigned char b)
{
	return b < 0x80;
}

// Fields of plain ASCII (no quote, no byte of 0x80 or more) that end at a
// comma, in character cells of a row that stands whole in the block: the
// usual short field of an export. Each is one short copy into its cell,
// and no cut can fall inside a character. Goes on to the next cell while
// it is a character cell too, and returns where it stopped: at a field it
// leaves to the careful scan, in the state of that field's start.
const unsigned char *take_plain_fields(TableScan *scan, const unsigned char *p, const unsigned char *end)
{
	const RowLayout *layout = scan->layout;
	RowOutput *row = &scan->row;
	// The caller looks at the first byte before it calls, and so does each
	// round here.
	while (end - p > static_cast<std::ptrdiff_t>(SHORT_COPY) && may_be_plain(*p)) {
		std::size_t n = low_zeros(find32(p, CR, COMMA, QUOTE) | high32(p));
		if (n == SHORT_COPY || p[n] != COMMA)
			break;
		std::size_t width = layout->widths[scan->cell];
		put_short_row_bytes(row, p, n < width ? n : width);
		p += n + 1;
		// end_field, less what a plain field never changed: no quote was
		// opened, no lead byte is waiting, and the next cell starts empty.
		// That saves a tenth of the work on a CSV of short fields.
		if (++scan->cell == layout->cell_count) {
			scan->skipping = true;	// fields behind the last cell are never read
			break;
		}
		row->pos = layout->cell_offsets[scan->cell];
		if (layout->kinds[scan->cell] != CHARACTER_CELL) {
			begin_field(scan);
			break;
		}
	}
	return p;
}

// One character field from p on, byte-exact: returns at the end of the
// block, of the line or of the line's text, or behind the comma that ended
// the field, setting *field_ended then.
const unsigned char *take_careful_field(TableScan *scan, const unsigned char *p, const unsigned char *end,
					bool *field_ended)
{
	const std::size_t width = scan->layout->widths[scan->cell];
	while (p < end) {
		if (scan->pending_lead) {
			// The second byte of a double-byte character, whatever its value;
			// only the end of the line's text comes first.
			unsigned char b = *p;
			if (b == CR) {
				p++;
				continue;
			}
			if (b == LF) {
				end_line(scan);
				return p + 1;
			}
			if (b == 0) {
				end_line_text(scan);
				return p + 1;
			}
			scan->pending_lead = false;
			if (scan->cell_used < width) {	// its first byte went in
				put_row_bytes(&scan->row, p, 1);
				scan->cell_used++;
			}
			p++;
			continue;
		}
		// Up to the next byte that may mean something, the bytes are data.
		const unsigned char *c = first_of(p, CR, COMMA, QUOTE);
		while (c < end && *c != COMMA && *c != QUOTE && *c != CR && *c != LF && *c != 0)
			c = first_of(c + 1, CR, COMMA, QUOTE);	// another control byte, a tab say: data
		fit_character_cell(scan, p, static_cast<std::size_t>(c - p), width);
		bool open = ends_in_open_lead(p, c);
		if (c == end) {
			scan->pending_lead = open;
			return end;
		}
		p = c;
		if (open) {	// c is a second byte, or a CR, LF or NUL in front of one
			scan->pending_lead = true;
			continue;
		}
		p++;
		switch (*c) {
		case COMMA:
			if (!scan->quoted) {
				end_field(scan);
				*field_ended = true;
				return p;
			}
			fit_character_cell(scan, c, 1, width);
			break;
		case QUOTE:
			scan->quoted = !scan->quoted;
			break;
		case CR:
			if (p == end || *p != LF)
				break;
			p++;	// CR LF, the usual line end, in one step
			[[fallthrough]];
		case LF:
			end_line(scan);
			return p;
		default:	// NUL
			end_line_text(scan);
			return p;
		}
	}
	return p;
}

} // namespace

// Takes the field, and each character field that follows it in this same
// loop: plain ones the short way, where the row stands whole and the scan
// is at a field's start, or in the same state (nothing written, no quote
// open, no lead byte waiting); any other byte-exact.
const unsigned char *scan_character_field(TableScan *scan, const unsigned char *p, const unsigned char *end)
{
	for (;;) {
		if (p < end && may_be_plain(*p) && scan->cell_used == 0 && !scan->quoted && !scan->pending_lead &&
		    scan->row.in_place != nullptr) {
			p = take_plain_fields(scan, p, end);
			if (scan->skipping || scan->layout->kinds[scan->cell] != CHARACTER_CELL)
				return p;
		}
		bool field_ended = false;
		p = take_careful_field(scan, p, end, &field_ended);
		if (!field_ended || scan->skipping || scan->layout->kinds[scan->cell] != CHARACTER_CELL)
			return p;
	}
}

namespace {

// What each byte means to the numeric scan.
enum NumericByte : unsigned char { COUNTED, LEAD, EXPONENT, POINT, MINUS, FIELD_END, SKIPPED, LINE_END, TEXT_END };

struct NumericByteClass {
	NumericByte kinds[256];
};

constexpr NumericByteClass numeric_byte_class()
{
	NumericByteClass c{};
	for (int b = 0; b < 256; b++) {
		unsigned char u = static_cast<unsigned char>(b);
		c.kinds[b] = u == COMMA ? FIELD_END : u == '-' ? MINUS : u == '.' ? POINT
			   : u == 'e' || u == 'E' ? EXPONENT : u == CR ? SKIPPED : u == LF ? LINE_END
			   : u == 0 ? TEXT_END : is_sjis_lead_byte(u) ? LEAD : COUNTED;
	}
	return c;
}

constexpr NumericByteClass NUMERIC_BYTES = numeric_byte_class();

} // namespace

// Minus signs in front of the number's first other character become its
// sign; the characters in front of the first point are counted as integer
// places. A double-byte character is one place, and its second byte means
// nothing of its own: not a comma, not an exponent letter. The counts live
// in locals while the bytes go by (a store to the text may alias anything
// else), and go back into the field wherever the scan stops.
const unsigned char *scan_numeric_field(TableScan *scan, const unsigned char *p, const unsigned char *end)
{
	NumericField *field = &scan->numeric;
	unsigned char *const text = field->text;
	const std::size_t room = scan->layout->widths[scan->cell] - 1;	// behind the sign position
	std::size_t length = field->length;
	std::size_t integer_count = field->integer_count;
	std::size_t counting = field->past_point ? 0 : 1;
	bool started = field->started;
	bool pending_lead = scan->pending_lead;
	NumericByte stop = COUNTED;	// how the scan ends: a comma, line end, NUL, or the block's end

	while (p < end) {
		if (!pending_lead) {
			// Digits, the bulk of most numbers, a run at a time.
			std::size_t n = span_of_digits(p);
			if (n > 0) {
				// The text has SHORT_COPY bytes of room past any kept
				// byte, and the input block may be read past its end.
				if (length < room && n <= SHORT_COPY)
					std::memcpy(text + length, p, SHORT_COPY);
				else if (length < room)
					std::memcpy(text + length, p, n < room - length ? n : room - length);
				length += n;
				integer_count += n * counting;
				started = true;
				p += n;
				if (p == end)
					break;
			}
		}
		unsigned char b = *p++;
		NumericByte kind = NUMERIC_BYTES.kinds[b];
		if (pending_lead && kind < LINE_END) {
			if (kind != SKIPPED) {
				if (length < room)
					text[length] = b;
				length++;
				pending_lead = false;
			}
			continue;
		}
		switch (kind) {
		case LEAD:
			pending_lead = true;
			field->has_double_byte = true;
			[[fallthrough]];
		case COUNTED:
			started = true;
			integer_count += counting;
			break;
		case EXPONENT:
			field->has_exponent = true;
			started = true;
			integer_count += counting;
			break;
		case POINT:
			counting = 0;
			break;
		case MINUS:
			if (!started) {
				field->sign = '-';
				continue;
			}
			break;
		case SKIPPED:
			continue;
		default:
			stop = kind;
			break;
		}
		if (stop != COUNTED)
			break;
		if (length < room)
			text[length] = b;
		length++;
	}
	field->length = length;
	field->integer_count = integer_count;
	field->past_point = counting == 0;
	field->started = started;
	scan->pending_lead = pending_lead;
	if (stop == FIELD_END)
		end_field(scan);
	else if (stop == LINE_END)
		end_line(scan);
	else if (stop == TEXT_END)
		end_line_text(scan);
	return p;
}

void group_thousands(const NumericField *field, std::size_t places, unsigned char *number)
{
	const unsigned char *from = field->text;
	const unsigned char *end = field->text + field->length;
	*number++ = field->sign;
	if (places > 3 && !field->has_double_byte) {
		// One byte a place: groups of three bytes, the first of one to
		// three, taken with one fixed copy (both buffers have room past
		// their ends).
		std::size_t group = (places - 1) % 3 + 1;
		std::memcpy(number, from, 4);
		number += group;
		from += group;
		for (std::size_t commas = (places - 1) / 3; commas > 0; commas--) {
			number[0] = COMMA;
			std::memcpy(number + 1, from, 3);
			number += 4;
			from += 3;
		}
	} else if (places > 3) {
		std::size_t group = (places - 1) % 3 + 1;
		for (std::size_t commas = (places - 1) / 3; commas > 0; commas--) {
			for (std::size_t k = 0; k < group; k++) {
				if (is_sjis_lead_byte(*from) && from + 1 < end)
					*number++ = *from++;
				*number++ = *from++;
			}
			*number++ = COMMA;
			group = 3;
		}
	}
	// The rest: the text and the number have 16 bytes of room past their ends.
	std::size_t rest = static_cast<std::size_t>(end - from);
	if (rest <= 16)
		std::memcpy(number, from, 16);
	else
		std::memcpy(number, from, rest);
}

void fit_numeric_cell(TableScan *scan)
{
	static unsigned char number[MAX_WIDTH + SHORT_COPY];
	const NumericField *field = &scan->numeric;
	const std::size_t width = scan->layout->widths[scan->cell];
	const std::size_t at = scan->layout->cell_offsets[scan->cell];
	std::size_t places = field->has_exponent ? 0 : field->integer_count;
	std::size_t commas = places > 3 ? (places - 1) / 3 : 0;
	std::size_t length = 1 + field->length + commas;
	if (length > width) {
		fill_row_bytes(&scan->row, '#', width);
		return;
	}
	group_thousands(field, places, number);
	keep_row_template(&scan->row, at + width - length);
	if (length <= SHORT_COPY)
		put_short_row_bytes(&scan->row, number, length);
	else
		put_row_bytes(&scan->row, number, length);
}
