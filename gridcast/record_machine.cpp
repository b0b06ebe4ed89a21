// SPDX-License-Identifier: MIT

#include "gridcast/record_machine.h"

#include <cstring>

#include "common/character_model.h"
#include "common/text_stream.h"

namespace {

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

// The machine's view of the row: the state and where its bytes go.
struct Machine {
	RecordState *state;
	RowOutput *row;
	const RowLayout *layout;
};

inline const CellPlace *current_place(const Machine *m)
{
	return &m->layout->cells[m->state->cell];
}

inline bool past_last_cell(const Machine *m)
{
	return m->state->cell == m->layout->cell_count;
}

// Whether the current field's cell shows a number: a numeric column's,
// but for the heading row, whose cells all show their fields' bytes.
inline bool shows_number(const Machine *m)
{
	return current_place(m)->kind == NUMERIC_CELL && !m->state->heading;
}

void begin_field(Machine *m)
{
	RecordState *r = m->state;
	r->second_byte_next = false;
	r->cell_used = 0;
	start_numeric_field(&r->numeric);
	if (!past_last_cell(m)) {
		r->field = FIELD_START;
		keep_row_template(m->row, current_place(m)->offset);
	} else {
		r->field = current_place(m)->quotes == SPREADSHEET_QUOTES ? FIELD_START : DROPPING;
	}
}

void start_record(Machine *m)
{
	RecordState *r = m->state;
	r->heading = r->heading_next;
	r->heading_next = false;
	start_table_row(m->row, r->heading);
	r->in_record = true;
	r->cell = 0;
	begin_field(m);
}

// The number text right-aligned in the cell, or the '#' fill.
void write_numeric_cell(Machine *m)
{
	static unsigned char number[MAX_WIDTH + NUMBER_SLACK];
	const NumericField *field = &m->state->numeric;
	const CellPlace *place = current_place(m);
	std::size_t places = grouped_places(field, m->layout->numbers == GROUP_PLAIN_NUMBERS);
	std::size_t length = number_length(field->length, places);
	if (!number_fits(length, place->width)) {
		fill_row_bytes(m->row, OVERFLOW_FILL, place->width);
		return;
	}
	group_thousands(field->sign, field->text, field->length, places, field->has_double_byte, number);
	keep_row_template(m->row, place->offset + place->width - length);
	put_row_bytes(m->row, number, length);
}

// A field has ended: at its comma, at the end of the record or at a NUL.
// A character field's bytes are in the cell already.
void finish_field(Machine *m)
{
	if (!past_last_cell(m) && shows_number(m))
		write_numeric_cell(m);
}

// At a comma that ends the field.
void end_field(Machine *m)
{
	finish_field(m);
	if (!past_last_cell(m))
		m->state->cell++;
	begin_field(m);
}

void end_record(Machine *m)
{
	if (m->state->field != DROPPING)
		finish_field(m);
	end_table_row(m->row);
	m->state->in_record = false;
}

// A byte of a character field, into the cell while it has room; the cut
// leaves a blank for a byte that begins a double-byte character.
void put_character_byte(Machine *m, unsigned char b, bool begins_character)
{
	const std::size_t width = current_place(m)->width;
	if (m->state->cell_used == width)
		return;
	if (++m->state->cell_used == width)
		b = byte_at_cut(b, begins_character);
	put_row_bytes(m->row, &b, 1);
}

void append_numeric_byte(Machine *m, unsigned char b)
{
	NumericField *field = &m->state->numeric;
	if (field->length < current_place(m)->width - 1)	// behind the sign position
		field->text[field->length] = b;
	field->length++;
}

// A byte of a numeric field: minus signs in front of its first other
// character are its sign; characters in front of the first point are
// places.
void put_numeric_byte(Machine *m, unsigned char b)
{
	if (count_numeric_byte(&m->state->numeric, b))
		append_numeric_byte(m, b);
}

// A byte of the field's data, into its cell: a lead byte begins a
// double-byte character, whose second byte is the next byte. Behind the
// last cell nothing is kept.
void put_field_byte(Machine *m, unsigned char b)
{
	bool lead = is_sjis_lead_byte(b);
	m->state->second_byte_next = lead;
	if (past_last_cell(m))
		return;
	if (shows_number(m))
		put_numeric_byte(m, b);
	else
		put_character_byte(m, b, lead);
}

// The byte after a lead byte: its second byte, whatever its value.
void take_second_byte(Machine *m, unsigned char b)
{
	m->state->second_byte_next = false;
	if (past_last_cell(m))
		return;
	if (shows_number(m))
		append_numeric_byte(m, b);
	else
		put_character_byte(m, b, false);
}

// A byte of a field, not a second byte, CR, LF or NUL, by the cell's quote
// rule.
void take_field_byte(Machine *m, unsigned char b)
{
	RecordState *r = m->state;
	switch (current_place(m)->quotes) {
	case TOGGLING_QUOTES:
		// A double quote flips the quoted state and is dropped; a comma
		// in quotes is data.
		if (b == QUOTE) {
			r->field = r->field == INSIDE_QUOTES ? OUTSIDE_QUOTES : INSIDE_QUOTES;
			return;
		}
		if (b == COMMA && r->field != INSIDE_QUOTES) {
			end_field(m);
			return;
		}
		break;
	case NO_QUOTES:
		if (b == COMMA) {
			end_field(m);
			return;
		}
		break;
	case SPREADSHEET_QUOTES:
		// A field that begins with a double quote runs to the quote that
		// closes it; inside it "" is one double quote and a comma is
		// data. Any other double quote is data.
		if (r->field == INSIDE_QUOTES) {
			if (b == QUOTE) {
				r->field = QUOTE_WAITS;
				return;
			}
			break;
		}
		if (b == QUOTE && r->field == FIELD_START) {
			r->field = INSIDE_QUOTES;
			return;
		}
		if (b == COMMA) {
			end_field(m);
			return;
		}
		r->field = OUTSIDE_QUOTES;
		break;
	}
	put_field_byte(m, b);
}

} // namespace

void start_record_machine(RecordState *record, bool heading_first)
{
	record->heading_next = heading_first;
	record->in_record = false;
}

const unsigned char *run_record_machine(RecordState *record, RowOutput *row, const unsigned char *p,
					const unsigned char *end)
{
	Machine machine = {record, row, row->layout};
	Machine *m = &machine;
	while (p < end) {
		unsigned char b = *p++;
		if (b == CR)
			continue;	// dropped wherever it stands, so it begins no record
		if (!record->in_record)
			start_record(m);
		if (record->field == DROPPING) {
			// Up to the line feed, which ends the record, quotes or not.
			if (b != LF) {
				const void *lf = std::memchr(p, LF, static_cast<std::size_t>(end - p));
				if (lf == nullptr)
					return end;
				p = static_cast<const unsigned char *>(lf) + 1;
			}
			end_record(m);
			return p;
		}
		if (b == 0) {	// the record's text ends; a lead byte before it stands alone
			finish_field(m);
			record->field = DROPPING;
			continue;
		}
		if (record->second_byte_next && b != LF) {
			take_second_byte(m, b);
			continue;
		}
		record->second_byte_next = false;	// before a line feed a lead byte stands alone
		if (record->field == QUOTE_WAITS) {
			// The byte after a double quote inside quotes: another one is
			// a double quote of the data, anything else follows the
			// quotes' end.
			if (b == QUOTE) {
				record->field = INSIDE_QUOTES;
				put_field_byte(m, b);
				continue;
			}
			record->field = OUTSIDE_QUOTES;
		}
		if (b == LF) {
			if (record->field == INSIDE_QUOTES && current_place(m)->quotes == SPREADSHEET_QUOTES) {
				put_field_byte(m, ' ');	// a line of a multi-line cell ends
				continue;
			}
			end_record(m);
			return p;
		}
		take_field_byte(m, b);
	}
	return p;
}

void finish_record_machine(RecordState *record, RowOutput *row)
{
	Machine machine = {record, row, row->layout};
	if (record->in_record)
		end_record(&machine);
}
