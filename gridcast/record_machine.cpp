// SPDX-License-Identifier: MIT

#include "gridcast/record_machine.h"

#include <cstring>

#include "common/character_model.h"
#include "common/text_stream.h"
#include "gridcast/record_fields.h"

namespace {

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
	r->fields.second_byte_next = false;
	r->cell_used = 0;
	start_numeric_field(&r->numeric);
	if (!past_last_cell(m)) {
		r->fields.field = FIELD_START;
		keep_row_template(m->row, current_place(m)->offset);
	} else {
		r->fields.field = current_place(m)->quotes == SPREADSHEET_QUOTES ? FIELD_START : DROPPING;
	}
}

void start_record(Machine *m)
{
	RecordState *r = m->state;
	r->heading = r->heading_next;
	r->heading_next = false;
	start_table_row(m->row, r->heading);
	r->fields.in_record = true;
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
	if (m->state->fields.field != DROPPING)
		finish_field(m);
	end_table_row(m->row);
	m->state->fields.in_record = false;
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

// The tokenizer's view of the machine (record_fields.h).

inline RecordFields *fields_of(Machine *m)
{
	return &m->state->fields;
}

inline QuoteRule quote_rule_of(Machine *m)
{
	return current_place(m)->quotes;
}

inline const unsigned char *take_in_bulk(Machine *, const unsigned char *p, const unsigned char *)
{
	return p;
}

inline void begin_record(Machine *m)
{
	start_record(m);
}

// A byte of the field's data, into its cell: a lead byte begins a
// double-byte character, whose second byte is the next byte. Behind the
// last cell nothing is kept.
inline void take_data_byte(Machine *m, unsigned char b)
{
	if (past_last_cell(m))
		return;
	if (shows_number(m))
		put_numeric_byte(m, b);
	else
		put_character_byte(m, b, m->state->fields.second_byte_next);
}

// The byte after a lead byte: its second byte, whatever its value.
inline void take_second_byte(Machine *m, unsigned char b)
{
	if (past_last_cell(m))
		return;
	if (shows_number(m))
		append_numeric_byte(m, b);
	else
		put_character_byte(m, b, false);
}

inline void toggle_quotes(Machine *)
{
}

inline void end_text(Machine *m)
{
	finish_field(m);
}

} // namespace


void start_record_machine(RecordState *record, bool heading_first)
{
	record->heading_next = heading_first;
	record->fields.in_record = false;
}

const unsigned char *run_record_machine(RecordState *record, RowOutput *row, const unsigned char *p,
					const unsigned char *end)
{
	Machine machine = {record, row, row->layout};
	return take_record_bytes(&machine, p, end);
}

void finish_record_machine(RecordState *record, RowOutput *row)
{
	Machine machine = {record, row, row->layout};
	if (record->fields.in_record)
		end_record(&machine);
}
