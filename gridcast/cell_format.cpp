#include "gridcast/cell_format.h"

#include <cstring>

#include "common/sjis.h"

namespace {

// How a scan treats each byte value: copied as it stands, copied with the
// byte after it as one double-byte character, or looked at on its own.
enum RunByte : unsigned char { PLAIN, LEAD, STOP };

struct ByteClass {
	RunByte kinds[256];
};

constexpr ByteClass character_field_bytes()
{
	ByteClass c{};
	for (int b = 0; b < 256; b++)
		c.kinds[b] = b == ',' || b == '"' ? STOP
			     : is_sjis_lead_byte(static_cast<unsigned char>(b)) ? LEAD
			     : PLAIN;
	return c;
}

// The numeric scan takes every byte on its own.
constexpr ByteClass numeric_field_bytes()
{
	ByteClass c{};
	for (int b = 0; b < 256; b++)
		c.kinds[b] = b == ',' || b == '.' || b == '-' || b == 'e' || b == 'E' ? STOP : PLAIN;
	return c;
}

constexpr ByteClass CHARACTER_FIELD_BYTES = character_field_bytes();
constexpr ByteClass NUMERIC_FIELD_BYTES = numeric_field_bytes();

// Moves the cursor over the bytes of its piece that can be copied as they
// stand, whole double-byte characters included, and returns how many it
// passed; they start at *run. It stops at a STOP byte, and at a lead byte
// whose second byte lies in the next piece.
inline std::size_t pass_plain_run(LineCursor *cursor, const ByteClass &bytes, const unsigned char **run)
{
	const unsigned char *p = cursor->bytes + cursor->pos;
	const unsigned char *end = cursor->bytes + cursor->length;
	*run = p;
	while (p < end) {
		RunByte kind = bytes.kinds[*p];
		if (kind == PLAIN)
			p++;
		else if (kind == LEAD && end - p >= 2)
			p += 2;
		else
			break;
	}
	std::size_t n = static_cast<std::size_t>(p - *run);
	cursor->pos += n;
	return n;
}

inline void keep_field_bytes(FieldText *field, const unsigned char *bytes, std::size_t n)
{
	std::size_t room = MAX_WIDTH - field->length;
	std::memcpy(field->bytes + field->length, bytes, n < room ? n : room);
	field->length += n < room ? n : room;
}

inline void keep_field_byte(FieldText *field, int b)
{
	if (field->length < MAX_WIDTH)
		field->bytes[field->length++] = static_cast<unsigned char>(b);
}

inline void append_numeric_bytes(NumericField *field, const unsigned char *bytes, std::size_t n)
{
	if (field->length < MAX_WIDTH) {
		std::size_t room = MAX_WIDTH - field->length;
		std::memcpy(field->text + field->length, bytes, n < room ? n : room);
	}
	field->length += n;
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
	for (;;) {
		const unsigned char *run;
		std::size_t n = pass_plain_run(cursor, CHARACTER_FIELD_BYTES, &run);
		keep_field_bytes(field, run, n);
		int b = cursor_byte(cursor);
		if (b == END_OF_LINE)
			break;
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
			keep_field_byte(field, b);	// a quoted comma, or a next piece's first byte
		}
	}
	field->bytes[field->length] = '\0';
}

// Pads with blanks, or cuts to the width. A cut that leaves a lead-byte
// value as the last byte turns it into a blank, so no half character shows.
void fit_character_cell(const FieldText *field, int width, unsigned char *cell)
{
	std::size_t w = static_cast<std::size_t>(width);
	if (field->length < w) {
		std::memcpy(cell, field->bytes, field->length);
		std::memset(cell + field->length, ' ', w - field->length);
	} else {
		std::memcpy(cell, field->bytes, w);
		if (is_sjis_lead_byte(cell[w - 1]))
			cell[w - 1] = ' ';
	}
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
	for (;;) {
		const unsigned char *run;
		std::size_t n = pass_plain_run(cursor, NUMERIC_FIELD_BYTES, &run);
		if (n > 0) {
			append_numeric_bytes(field, run, n);
			started = true;
			if (!point)
				field->integer_count += n;
		}
		int b = cursor_byte(cursor);
		if (b == END_OF_LINE)
			break;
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
