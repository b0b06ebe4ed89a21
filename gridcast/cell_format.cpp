// SPDX-License-Identifier: MIT

#include "gridcast/cell_format.h"

#include <cstring>

#include "common/sjis.h"

// Both scans walk the current piece of the line directly, keeping their
// state in locals, and move on to the next piece only at a piece's end.

// Takes the field up to the next comma outside double quotes. Quotes are
// dropped wherever they stand; a double-byte character is taken whole, so
// its second byte is never read as a comma or a quote.
void scan_character_field(LineCursor *cursor, FieldText *field)
{
	unsigned char *kept = field->bytes;
	std::size_t length = 0;	// of the whole field; only MAX_WIDTH bytes are kept
	bool quoted = false;
	bool ended = false;
	while (!ended && cursor_has_bytes(cursor)) {
		const unsigned char *p = cursor->bytes + cursor->pos;
		const unsigned char *end = cursor->bytes + cursor->length;
		while (p < end) {
			unsigned char b = *p++;
			if (b == ',' && !quoted) {
				ended = true;
				break;
			}
			if (b == '"') {
				quoted = !quoted;
				continue;
			}
			if (length < MAX_WIDTH)
				kept[length] = b;
			length++;
			if (!is_sjis_lead_byte(b))
				continue;
			if (p == end) {
				// The second byte starts the next piece, if the line has one;
				// a lone lead byte at the end of the line stays in the field.
				cursor->pos = cursor->length;
				if (!cursor_has_bytes(cursor)) {
					ended = true;
					break;
				}
				p = cursor->bytes + cursor->pos;
				end = cursor->bytes + cursor->length;
			}
			if (length < MAX_WIDTH)
				kept[length] = *p;
			length++;
			p++;
		}
		cursor->pos = static_cast<std::size_t>(p - cursor->bytes);
	}
	field->length = length < MAX_WIDTH ? length : MAX_WIDTH;
	field->bytes[field->length] = '\0';
}

// Whether bytes[i] is the first byte of a double-byte character, walking
// the bytes as the scan took them: a lead byte and the byte after it are
// one character, and a lead byte with nothing after it is half of one.
static bool begins_double_byte(const unsigned char *bytes, std::size_t i)
{
	std::size_t at = 0;
	while (at < i)
		at += is_sjis_lead_byte(bytes[at]) ? 2 : 1;
	return at == i && is_sjis_lead_byte(bytes[i]);
}

// Pads with blanks, or cuts to the width. A cut that falls inside a
// double-byte character leaves its first byte as the cell's last; that byte
// becomes a blank, so no half character shows. A whole character that ends
// at the cut stays whole.
void fit_character_cell(const FieldText *field, int width, unsigned char *cell)
{
	std::size_t w = static_cast<std::size_t>(width);
	if (field->length < w) {
		std::memcpy(cell, field->bytes, field->length);
		std::memset(cell + field->length, ' ', w - field->length);
	} else {
		std::memcpy(cell, field->bytes, w);
		if (begins_double_byte(field->bytes, w - 1))
			cell[w - 1] = ' ';
	}
}

namespace {

// What each byte means to the numeric scan.
enum NumericByte : unsigned char { COUNTED, COMMA, MINUS, POINT, EXPONENT, LEAD };

struct NumericByteClass {
	NumericByte kinds[256];
};

constexpr NumericByteClass numeric_byte_class()
{
	NumericByteClass c{};
	for (int b = 0; b < 256; b++)
		c.kinds[b] = b == ',' ? COMMA : b == '-' ? MINUS : b == '.' ? POINT
			   : b == 'e' || b == 'E' ? EXPONENT
			   : is_sjis_lead_byte(static_cast<unsigned char>(b)) ? LEAD : COUNTED;
	return c;
}

constexpr NumericByteClass NUMERIC_BYTES = numeric_byte_class();

} // namespace

// Takes the field up to the next comma. Minus signs in front of the
// number's first other character become its sign; the bytes are copied,
// not parsed, and the characters in front of the first point are counted
// as integer places for the grouping. A double-byte character is one place,
// and its second byte means nothing of its own: not a comma, not an
// exponent letter.
void scan_numeric_field(LineCursor *cursor, NumericField *field)
{
	unsigned char *text = field->text;
	std::size_t length = 0;
	std::size_t integer_count = 0;
	std::size_t counting = 1;	// 1 until the first point, then 0
	unsigned char sign = ' ';
	bool has_exponent = false;
	bool started = false;
	bool ended = false;
	while (!ended && cursor_has_bytes(cursor)) {
		const unsigned char *p = cursor->bytes + cursor->pos;
		const unsigned char *end = cursor->bytes + cursor->length;
		while (p < end) {
			unsigned char b = *p++;
			switch (NUMERIC_BYTES.kinds[b]) {
			case COMMA:
				ended = true;
				break;
			case MINUS:
				if (!started) {
					sign = '-';
					continue;
				}
				break;
			case POINT:
				counting = 0;
				break;
			case EXPONENT:
				has_exponent = true;
				started = true;
				integer_count += counting;
				break;
			case LEAD:
			case COUNTED:
				started = true;
				integer_count += counting;
				break;
			}
			if (ended)
				break;
			if (length < MAX_WIDTH)
				text[length] = b;
			length++;
			if (NUMERIC_BYTES.kinds[b] != LEAD)
				continue;
			if (p == end) {
				// The second byte starts the next piece, if the line has one.
				cursor->pos = cursor->length;
				if (!cursor_has_bytes(cursor)) {
					ended = true;
					break;
				}
				p = cursor->bytes + cursor->pos;
				end = cursor->bytes + cursor->length;
			}
			if (length < MAX_WIDTH)
				text[length] = *p;
			length++;
			p++;
		}
		cursor->pos = static_cast<std::size_t>(p - cursor->bytes);
	}
	field->sign = sign;
	field->length = length;
	field->integer_count = integer_count;
	field->has_exponent = has_exponent;
}

// The sign position, then the text with a comma after every three of its
// first integer_count characters, counted from the right. A number in
// exponent form is not grouped. Commas go between characters, so none
// stands inside a double-byte one.
void group_thousands(const NumericField *field, NumberText *number)
{
	std::size_t n = field->has_exponent ? 0 : field->integer_count;
	std::size_t commas = n > 3 ? (n - 1) / 3 : 0;
	number->length = 1 + field->length + commas;
	if (number->length > MAX_WIDTH)
		return;	// too long for any cell: the fit writes the overflow fill

	unsigned char *to = number->bytes;
	const unsigned char *from = field->text;
	const unsigned char *end = field->text + field->length;
	*to++ = field->sign;
	if (commas > 0) {
		std::size_t group = (n - 1) % 3 + 1;
		for (std::size_t c = 0; c < commas; c++) {
			for (std::size_t k = 0; k < group; k++) {
				if (is_sjis_lead_byte(*from) && from + 1 < end)
					*to++ = *from++;
				*to++ = *from++;
			}
			*to++ = ',';
			group = 3;
		}
	}
	std::size_t rest = static_cast<std::size_t>(end - from);
	std::memcpy(to, from, rest);
	to[rest] = '\0';
}

// Right-aligns the number text, or fills the cell with '#' when it is
// longer than the width.
void fit_numeric_cell(const NumberText *number, int width, unsigned char *cell)
{
	std::size_t w = static_cast<std::size_t>(width);
	if (number->length <= w) {
		std::size_t pad = w - number->length;
		std::memset(cell, ' ', pad);
		std::memcpy(cell + pad, number->bytes, number->length);
	} else {
		std::memset(cell, '#', w);
	}
}
