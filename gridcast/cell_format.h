// SPDX-License-Identifier: MIT
// The cell rules as pure functions, for both ways a line is taken: the
// number text of a numeric field, the '#' fill, and the cut of a character
// field. Nothing here knows how fields are scanned or rows written.

#ifndef GRIDCAST_CELL_FORMAT_H
#define GRIDCAST_CELL_FORMAT_H

#include <cstddef>
#include <cstring>

#include "common/character_model.h"
#include "gridcast/column_table.h"

constexpr std::size_t NUMBER_SLACK = 32;	// bytes a number text may be written or read past its end
constexpr unsigned char OVERFLOW_FILL = '#';

// How far the bytes of a numeric field, behind its sign, have kept to a
// plain number: one or more ASCII digits, then optionally one point and
// one or more digits.
enum NumberShape : unsigned char { NO_DIGITS, INTEGER_DIGITS, POINT_AFTER_DIGITS, FRACTION_DIGITS, NOT_PLAIN };

constexpr NumberShape next_number_shape(NumberShape shape, unsigned char b)
{
	if (b >= '0' && b <= '9') {
		if (shape == NO_DIGITS || shape == INTEGER_DIGITS)
			return INTEGER_DIGITS;
		return shape == NOT_PLAIN ? NOT_PLAIN : FRACTION_DIGITS;
	}
	return b == '.' && shape == INTEGER_DIGITS ? POINT_AFTER_DIGITS : NOT_PLAIN;
}

constexpr bool is_plain_number(NumberShape shape)
{
	return shape == INTEGER_DIGITS || shape == FRACTION_DIGITS;
}

// A numeric field as far as it has come. Minus signs in front of its first
// other character are its sign; its characters in front of the first point
// are integer places, minus signs excepted, and a double-byte character is
// one place. Its counts decide the '#' fill exactly, and of its bytes only
// what a cell can show is kept.
// In UTF-8 a character of several bytes fills its columns; a character of
// no columns belongs to the place in front of it.
constexpr std::size_t NUMBER_TEXT_BYTES = 3 * MAX_WIDTH;	// a cell's columns in UTF-8's widest bytes, 3 a column

struct NumericField {
	unsigned char sign;		// ' ' or '-'
	std::size_t length;		// bytes of the whole text, the minus signs of the sign excepted
	std::size_t columns;		// the columns they fill
	std::size_t integer_count;	// integer places
	bool has_exponent;		// an e or E: no grouping
	bool has_double_byte;		// places and bytes differ
	bool started;			// a byte other than a minus sign or a point has come
	bool past_point;
	NumberShape shape;		// of the text, for the rule that groups plain numbers only
	bool after_joiner;		// UTF-8: the last character was U+200D
	unsigned char text[NUMBER_TEXT_BYTES + NUMBER_SLACK];	// the text's first bytes, as many as a cell can show
};

// A numeric field with nothing taken yet.
inline void start_numeric_field(NumericField *field)
{
	field->sign = ' ';
	field->length = 0;
	field->columns = 0;
	field->after_joiner = false;
	field->integer_count = 0;
	field->has_exponent = false;
	field->has_double_byte = false;
	field->started = false;
	field->past_point = false;
	field->shape = NO_DIGITS;
}

// Counts a byte of a numeric field that is no second byte: minus signs in
// front of its first other character are its sign; characters in front of
// the first point are places. Returns whether the byte belongs to the
// field's text, as every byte but a minus sign of the sign does; the
// caller keeps it and adds it to `length`, as it does a second byte.
inline bool count_numeric_byte(NumericField *field, unsigned char b)
{
	if (b == '-' && !field->started) {
		field->sign = '-';
		return false;
	}
	if (b == '.') {
		field->past_point = true;
	} else if (b != '-') {
		field->started = true;
		field->integer_count += !field->past_point;
		field->has_exponent |= b == 'e' || b == 'E';
		field->has_double_byte |= is_sjis_lead_byte(b);
	}
	field->shape = next_number_shape(field->shape, b);
	return true;
}

// Counts a character of several bytes of a UTF-8 numeric field, of
// `columns` columns: a place where it fills any in front of the first
// point. The caller keeps its bytes and adds them to `length`.
inline void count_numeric_character(NumericField *field, std::size_t columns)
{
	field->started = true;
	field->integer_count += columns > 0 && !field->past_point;
	field->has_double_byte = true;
	field->columns += columns;
	field->shape = NOT_PLAIN;
}

// The places that get commas between them: none after an exponent letter,
// and where only plain numbers are grouped (-q), none in any other field.
inline std::size_t grouped_places(const NumericField *field, bool plain_numbers_only)
{
	if (field->has_exponent || (plain_numbers_only && !is_plain_number(field->shape)))
		return 0;
	return field->integer_count;
}

// A comma after every three of the first `places` places, counted from
// the right.
constexpr std::size_t commas_for(std::size_t places)
{
	return places > 3 ? (places - 1) / 3 : 0;
}

// The number text's length, in bytes or in columns: the sign position,
// the text and its commas.
inline std::size_t number_length(std::size_t text_length, std::size_t places)
{
	return 1 + text_length + commas_for(places);
}

// The bytes of the place that begins at text, in front of end: a
// double-byte character in Shift-JIS; in UTF-8 a character and those of
// no columns behind it.
template <CharacterModel model> inline std::size_t place_bytes(const unsigned char *text, const unsigned char *end)
{
	if (model == SHIFT_JIS_MODEL)
		return is_sjis_lead_byte(*text) && text + 1 < end ? 2 : 1;
	const unsigned char *p = text + utf8_sequence_length(*text);
	bool after_joiner = p - text == 3 && utf8_code_point(text, 3) == ZERO_WIDTH_JOINER;
	while (p < end && *p >= 0x80) {
		const std::size_t n = utf8_sequence_length(*p);
		if (utf8_columns(p, n, &after_joiner) > 0)
			break;
		p += n;
	}
	return static_cast<std::size_t>(p - text);
}

// Whether a number text of `length` bytes fits a cell of `width`; when not,
// the cell is all OVERFLOW_FILL.
inline bool number_fits(std::size_t length, std::size_t width)
{
	return length <= width;
}

// Writes the number text: the sign, then the text with a comma after every
// three of its first `places` places, counted from the right; where the
// text has characters of several bytes, each is one place (with those of
// no columns behind it in UTF-8) and is never split.
// Writes number_length bytes to `number` and may write up to NUMBER_SLACK
// bytes past them; the text is read up to NUMBER_SLACK bytes past its end.
template <CharacterModel model = SHIFT_JIS_MODEL>
[[gnu::always_inline]] inline void group_thousands(unsigned char sign, const unsigned char *text, std::size_t length,
						   std::size_t places, bool double_byte, unsigned char *number)
{
	const unsigned char *end = text + length;
	*number++ = sign;
	if (places > 3 && !double_byte) {
		// One byte a place: groups of three, the first of one to three,
		// each one fixed copy.
		std::size_t group = (places - 1) % 3 + 1;
		std::memcpy(number, text, 4);
		number += group;
		text += group;
		for (std::size_t commas = (places - 1) / 3; commas > 0; commas--) {
			number[0] = ',';
			std::memcpy(number + 1, text, 4);
			number += 4;
			text += 3;
		}
	} else if (places > 3) {
		std::size_t group = (places - 1) % 3 + 1;
		for (std::size_t commas = (places - 1) / 3; commas > 0; commas--) {
			for (std::size_t k = 0; k < group; k++) {
				for (std::size_t n = place_bytes<model>(text, end); n > 0; n--)
					*number++ = *text++;
			}
			*number++ = ',';
			group = 3;
		}
	}
	std::size_t rest = static_cast<std::size_t>(end - text);
	if (rest <= NUMBER_SLACK)
		std::memcpy(number, text, NUMBER_SLACK);
	else
		std::memcpy(number, text, rest);
}

// The cut: where a character field is as long as its cell or longer, the
// cell holds its first `width` bytes, and the last of them becomes a blank
// when it begins a double-byte character, whose second byte the cut would
// leave out; a lone lead byte at the line's end begins one too.
inline unsigned char byte_at_cut(unsigned char b, bool begins_character)
{
	return begins_character ? ' ' : b;
}

#endif
