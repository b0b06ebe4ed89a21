// SPDX-License-Identifier: MIT
// --measure's rule for a numeric column: which fields a numeric cell of the
// dialect shows whole, right-aligned, with every character in order and
// commas only between digits, in a cell the parameter file can give. A
// column is numeric only where every field below the heading is such a
// figure; one other field makes it a character column.
//
// With -q the cell groups only plain numbers and shows any other field as
// it stands, so a figure is digits and the marks that sheets put around
// amounts. Without -q the cell groups every field by the places of its
// characters, so a mark among them would get a comma beside it: a figure
// is a plain number, digits with at most one point, and a sign in front.
// In both, the minus signs in front of a field's first other character
// are its sign and go in the sign position: only a minus that stands
// first keeps its place there.

#ifndef GRIDCAST_FIGURE_CHECK_H
#define GRIDCAST_FIGURE_CHECK_H

#include <cstddef>

#include "gridcast/cell_format.h"
#include "gridcast/column_table.h"

// How far the characters of a field other than its digits have kept to
// the default dialect's figure: a sign ('-' or '+') in front of every
// digit and only as the field's first character, then at most one point.
// Digits leave the form as it is, so that a run of them costs nothing.
enum FigureForm : unsigned char { FORM_EMPTY, FORM_SIGNED, FORM_POINT, FORM_OTHER };

// Whether a field so far can be a figure of the dialect.
struct FigureCheck {
	bool digits;		// a digit has come
	bool only_marks;	// every other character is one the dialect's figure may hold, where it stands
	bool plus;		// without -q: the field began with '+', which the cell counts as a place
	FigureForm form;	// without -q: the form of the field's other characters so far
	unsigned char lead;	// the lead byte of a double-byte character begun
	bool marks_before_lead;	// only_marks in front of it
};

// A field with nothing taken yet; its lead is set where one comes.
inline void start_figure_check(FigureCheck *check)
{
	check->digits = false;
	check->only_marks = true;
	check->plus = false;
	check->form = FORM_EMPTY;
}

// The characters a -q figure may hold besides digits.
inline bool is_figure_mark(unsigned char b)
{
	return b == '.' || b == ',' || b == ' ' || b == '-' || b == '+' || b == '(' || b == ')' || b == '\\' ||
	       b == '$' || b == '%';
}

inline bool is_figure_mark(unsigned char lead, unsigned char second)
{
	return (lead == 0x81 && (second == 0xA3 || second == 0xA2 || second == 0x8F)) ||	// triangles, yen sign
	       (lead == 0x89 && second == 0x7E);						// yen
}

// The form after a character b that is no digit, where `digits` says
// whether a digit has come before it.
constexpr FigureForm form_after(FigureForm form, bool digits, unsigned char b)
{
	if (b == '.')
		return form == FORM_EMPTY || form == FORM_SIGNED ? FORM_POINT : FORM_OTHER;
	if ((b == '-' || b == '+') && form == FORM_EMPTY && !digits)
		return FORM_SIGNED;
	return FORM_OTHER;
}

// Whether the numeric cell takes b, a minus sign, as the sign although
// other characters of the field stand in front of it (a second minus, or
// one behind a point): the cell would move it or drop it. `before` is the
// field as counted up to b.
inline bool sign_out_of_place(const NumericField *before, unsigned char b)
{
	return b == '-' && !before->started && (before->sign == '-' || before->past_point);
}

// A digit of the field.
inline void check_figure_digit(FigureCheck *check)
{
	check->digits = true;
}

// A byte of the field that is neither a digit nor a second byte, by the
// rule of the dialect (-q where `spreadsheet`); `before` is the field as
// counted up to it.
inline void check_figure_byte(FigureCheck *check, const NumericField *before, unsigned char b, bool spreadsheet)
{
	if (spreadsheet) {
		check->only_marks &= is_figure_mark(b) && !sign_out_of_place(before, b);
		return;
	}
	check->plus |= b == '+' && check->form == FORM_EMPTY && !check->digits;
	check->form = form_after(check->form, check->digits, b);
	check->only_marks &= check->form != FORM_OTHER;	// a double-byte character may have ended it
}

// The lead byte of a double-byte character: only -q has figures that hold
// one, and only where its second byte follows, which a line feed inside
// quotes may not.
inline void check_figure_lead(FigureCheck *check, unsigned char lead, bool spreadsheet)
{
	check->lead = lead;
	check->marks_before_lead = check->only_marks && spreadsheet;
	check->only_marks = false;
}

// The second byte of a double-byte character, whose lead byte is in
// check->lead.
inline void check_figure_second_byte(FigureCheck *check, unsigned char b)
{
	check->only_marks = check->marks_before_lead && is_figure_mark(check->lead, b);
}

// Whether the numeric cell would put a comma right behind a leading '+':
// where the places before the first comma are only that sign.
inline bool comma_behind_plus(const FigureCheck *check, std::size_t places)
{
	return check->plus && places > 3 && (places - 1) % 3 == 0;
}

// Whether a whole field (not empty; `lone_lead` where a lead byte ends it
// alone) is a figure that the dialect's numeric cell shows whole, with
// `places` grouped.
inline bool shows_as_figure(const FigureCheck *check, bool lone_lead, std::size_t places)
{
	return check->digits && check->only_marks && !lone_lead && !comma_behind_plus(check, places);
}

// Whether a number text of `length` bytes, sign position and commas
// included, fits the widest cell: a longer one would be all '#', and its
// column is better a character column as wide as its fields.
inline bool fits_widest_cell(std::size_t length)
{
	return length <= static_cast<std::size_t>(MAX_WIDTH);
}

#endif
