#include "gridcast/cell_format.h"

#include <cstring>

#include "common/sjis.h"

namespace {

inline void keep_field_byte(FieldText *field, int b)
{
	if (field->length < MAX_WIDTH)
		field->bytes[field->length++] = static_cast<unsigned char>(b);
}

inline void append_numeric_byte(NumericField *field, int b)
{
	if (field->length < MAX_WIDTH)
		field->text[field->length] = static_cast<unsigned char>(b);
	field->length++;
}

} // namespace

// Takes the field up to the next comma outside double quotes. Quotes are
// dropped wherever they stand; a double-byte character is taken whole, so
// its second byte is never read as a comma or a quote.
void scan_character_field(LineCursor *cursor, FieldText *field)
{
	bool quoted = false;
	field->length = 0;
	for (int b; (b = cursor_byte(cursor)) != END_OF_LINE;) {
		cursor->pos++;
		if (is_sjis_lead_byte(static_cast<unsigned char>(b))) {
			keep_field_byte(field, b);
			int second = cursor_byte(cursor);
			if (second == END_OF_LINE)
				break;	// a lone lead byte ends the line and stays in the field
			cursor->pos++;
			keep_field_byte(field, second);
		} else if (b == ',' && !quoted) {
			break;
		} else if (b == '"') {
			quoted = !quoted;
		} else {
			keep_field_byte(field, b);
		}
	}
	field->bytes[field->length] = '\0';
}

// Pads with blanks, or cuts to the width. A cut that leaves a lead-byte
// value as the last byte turns it into a blank, so no half character shows.
void fit_character_cell(const FieldText *field, int width, CellText *cell)
{
	std::size_t w = static_cast<std::size_t>(width);
	if (field->length < w) {
		std::memcpy(cell->bytes, field->bytes, field->length);
		std::memset(cell->bytes + field->length, ' ', w - field->length);
	} else {
		std::memcpy(cell->bytes, field->bytes, w);
		if (is_sjis_lead_byte(cell->bytes[w - 1]))
			cell->bytes[w - 1] = ' ';
	}
	cell->length = w;
	cell->bytes[w] = '\0';
}

// Takes the field up to the next comma, byte by byte. Minus signs in front
// of the number's first byte become its sign; the bytes are copied, not
// parsed, and counted in front of the first point for the grouping.
void scan_numeric_field(LineCursor *cursor, NumericField *field)
{
	bool point = false;
	bool started = false;
	field->sign = ' ';
	field->length = 0;
	field->integer_count = 0;
	field->has_exponent = false;
	for (int b; (b = cursor_byte(cursor)) != END_OF_LINE;) {
		cursor->pos++;
		if (b == ',')
			break;
		if (b == '.') {
			append_numeric_byte(field, b);
			point = true;
		} else if (b == '-') {
			if (started)
				append_numeric_byte(field, b);
			else
				field->sign = '-';
		} else {
			if (b == 'e' || b == 'E')
				field->has_exponent = true;
			started = true;
			append_numeric_byte(field, b);
			if (!point)
				field->integer_count++;
		}
	}
}

// The sign position, then the text with a comma after every three of its
// first integer_count bytes, counted from the right. A number in exponent
// form is not grouped.
void group_thousands(const NumericField *field, NumberText *number)
{
	std::size_t n = field->has_exponent ? 0 : field->integer_count;
	std::size_t commas = n > 3 ? (n - 1) / 3 : 0;
	number->length = 1 + field->length + commas;
	if (number->length > MAX_WIDTH)
		return;	// too long for any cell: the fit writes the overflow fill

	unsigned char *to = number->bytes;
	const unsigned char *from = field->text;
	*to++ = field->sign;
	if (commas > 0) {
		std::size_t group = (n - 1) % 3 + 1;
		for (std::size_t c = 0; c < commas; c++) {
			std::memcpy(to, from, group);
			to += group;
			from += group;
			*to++ = ',';
			group = 3;
		}
	}
	std::size_t rest = field->length - static_cast<std::size_t>(from - field->text);
	std::memcpy(to, from, rest);
	to[rest] = '\0';
}

// Right-aligns the number text, or fills the cell with '#' when it is
// longer than the width.
void fit_numeric_cell(const NumberText *number, int width, CellText *cell)
{
	std::size_t w = static_cast<std::size_t>(width);
	if (number->length <= w) {
		std::size_t pad = w - number->length;
		std::memset(cell->bytes, ' ', pad);
		std::memcpy(cell->bytes + pad, number->bytes, number->length);
	} else {
		std::memset(cell->bytes, '#', w);
	}
	cell->length = w;
	cell->bytes[w] = '\0';
}
