// SPDX-License-Identifier: MIT

#include "gridcast/record_machine.h"

#include <cstring>

#include "common/character_model.h"
#include "common/text_stream.h"
#include "gridcast/record_fields.h"

namespace {

// The machine's view of the row: the state and where its bytes go, for
// the characters of a model.
template <CharacterModel model> struct Machine {
	RecordState *state;
	RowOutput *row;
	const RowLayout *layout;
};

template <CharacterModel model>
inline const CellPlace *current_place(const Machine<model> *m)
{
	return &m->layout->cells[m->state->cell];
}

template <CharacterModel model>
inline bool past_last_cell(const Machine<model> *m)
{
	return m->state->cell == m->layout->cell_count;
}

// Whether the current field's cell shows a number: a numeric column's,
// but for the heading row, whose cells all show their fields' bytes, read
// by the heading's quote rule.
template <CharacterModel model>
inline bool shows_number(const Machine<model> *m)
{
	return current_place(m)->kind == NUMERIC_CELL && !m->state->heading;
}

template <CharacterModel model>
void begin_field(Machine<model> *m)
{
	RecordState *r = m->state;
	r->fields.second_byte_next = false;
	r->cell_used = 0;
	r->last_kept = false;
	r->after_joiner = false;
	start_numeric_field(&r->numeric);
	if (!past_last_cell(m)) {
		r->fields.field = FIELD_START;
		keep_row_template(m->row, current_place(m)->offset);
	} else {
		r->fields.field = current_place(m)->quotes == SPREADSHEET_QUOTES ? FIELD_START : DROPPING;
	}
}

template <CharacterModel model>
void start_record(Machine<model> *m)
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
template <CharacterModel model>
void write_numeric_cell(Machine<model> *m)
{
	static unsigned char number[NUMBER_TEXT_BYTES + MAX_WIDTH + NUMBER_SLACK];
	const NumericField *field = &m->state->numeric;
	const CellPlace *place = current_place(m);
	std::size_t places = grouped_places(field, m->layout->numbers == GROUP_PLAIN_NUMBERS);
	std::size_t columns = number_length(field->columns, places);
	if (!number_fits(columns, place->width) || field->length > NUMBER_TEXT_BYTES) {
		fill_row_bytes(m->row, OVERFLOW_FILL, place->width);
		return;
	}
	group_thousands<model>(field->sign, field->text, field->length, places, field->has_double_byte, number);
	keep_row_template(m->row, place->offset + place->width - columns);
	put_row_text(m->row, number, number_length(field->length, places), columns);
}

// A field has ended: at its comma, at the end of the record or at a NUL.
// A character field's bytes are in the cell already.
template <CharacterModel model>
void finish_field(Machine<model> *m)
{
	if (!past_last_cell(m) && shows_number(m))
		write_numeric_cell(m);
}

// At a comma that ends the field.
template <CharacterModel model>
void end_field(Machine<model> *m)
{
	finish_field(m);
	if (!past_last_cell(m))
		m->state->cell++;
	begin_field(m);
}

template <CharacterModel model>
void end_record(Machine<model> *m)
{
	if (m->state->fields.field != DROPPING)
		finish_field(m);
	end_table_row(m->row);
	m->state->fields.in_record = false;
}

// A byte of a character field, into the cell while it has room; the cut
// leaves a blank for a byte that begins a double-byte character.
template <CharacterModel model>
void put_character_byte(Machine<model> *m, unsigned char b, bool begins_character)
{
	RecordState *r = m->state;
	const std::size_t width = current_place(m)->width;
	r->after_joiner = false;
	r->last_kept = r->cell_used < width;
	if (!r->last_kept)
		return;
	if (++r->cell_used == width)
		b = byte_at_cut(b, begins_character);
	put_row_bytes(m->row, &b, 1);
}

// UTF-8: a character of several bytes into the cell while it has room for
// its columns; one of two columns that finds one left leaves a blank, and
// one of no columns goes with the character in front of it.
template <CharacterModel model>
void put_character(Machine<model> *m, const unsigned char *p, std::size_t n)
{
	RecordState *r = m->state;
	const std::size_t width = current_place(m)->width;
	const std::size_t columns = utf8_columns(p, n, &r->after_joiner);
	if (columns == 0) {
		if (r->last_kept || r->cell_used == 0)
			put_row_text(m->row, p, n, 0);
		return;
	}
	r->last_kept = r->cell_used + columns <= width;
	if (r->last_kept) {
		r->cell_used += columns;
		put_row_text(m->row, p, n, columns);
	} else if (r->cell_used < width) {
		r->cell_used = width;
		fill_row_bytes(m->row, ' ', 1);
	}
}

template <CharacterModel model>
void append_numeric_byte(Machine<model> *m, unsigned char b)
{
	NumericField *field = &m->state->numeric;
	const std::size_t kept = model == SHIFT_JIS_MODEL ? current_place(m)->width - 1 : NUMBER_TEXT_BYTES;
	if (field->length < kept)	// behind the sign position
		field->text[field->length] = b;
	field->length++;
	field->columns++;
	field->after_joiner = false;
}

// A byte of a numeric field: minus signs in front of its first other
// character are its sign; characters in front of the first point are
// places.
template <CharacterModel model>
void put_numeric_byte(Machine<model> *m, unsigned char b)
{
	if (count_numeric_byte(&m->state->numeric, b))
		append_numeric_byte(m, b);
}

// The tokenizer's view of the machine (record_fields.h).

template <CharacterModel model>
inline RecordFields *fields_of(Machine<model> *m)
{
	return &m->state->fields;
}

template <CharacterModel model>
inline QuoteRule quote_rule_of(Machine<model> *m)
{
	return m->state->heading ? current_place(m)->heading_quotes : current_place(m)->quotes;
}

template <CharacterModel model>
inline const unsigned char *take_in_bulk(Machine<model> *, const unsigned char *p, const unsigned char *)
{
	return p;
}

template <CharacterModel model>
inline void begin_record(Machine<model> *m)
{
	start_record(m);
}

// A byte of the field's data, into its cell: a lead byte begins a
// double-byte character, whose second byte is the next byte. Behind the
// last cell nothing is kept.
template <CharacterModel model>
inline void take_data_byte(Machine<model> *m, unsigned char b)
{
	if (past_last_cell(m))
		return;
	if (shows_number(m))
		put_numeric_byte(m, b);
	else
		put_character_byte(m, b, m->state->fields.second_byte_next);
}

// The byte after a lead byte: its second byte, whatever its value.
template <CharacterModel model>
inline void take_second_byte(Machine<model> *m, unsigned char b)
{
	if (past_last_cell(m))
		return;
	if (shows_number(m))
		append_numeric_byte(m, b);
	else
		put_character_byte(m, b, false);
}

// UTF-8: a character of several bytes of the field's data.
template <CharacterModel model>
inline void take_data_character(Machine<model> *m, const unsigned char *p, std::size_t n)
{
	if (past_last_cell(m))
		return;
	if (!shows_number(m)) {
		put_character(m, p, n);
		return;
	}
	NumericField *field = &m->state->numeric;
	count_numeric_character(field, utf8_columns(p, n, &field->after_joiner));
	if (field->length + n <= NUMBER_TEXT_BYTES)
		std::memcpy(field->text + field->length, p, n);
	field->length += n;
}

template <CharacterModel model>
inline void toggle_quotes(Machine<model> *)
{
}

template <CharacterModel model>
inline void end_text(Machine<model> *m)
{
	finish_field(m);
}

} // namespace


void start_record_machine(RecordState *record, bool heading_first)
{
	record->heading_next = heading_first;
	record->fields.in_record = false;
}

template <CharacterModel model>
const unsigned char *run_record_machine(RecordState *record, RowOutput *row, const unsigned char *p,
					const unsigned char *end)
{
	Machine<model> machine = {record, row, row->layout};
	return take_record_bytes<model>(&machine, p, end);
}

template const unsigned char *run_record_machine<SHIFT_JIS_MODEL>(RecordState *, RowOutput *, const unsigned char *,
								   const unsigned char *);
template const unsigned char *run_record_machine<UTF8_MODEL>(RecordState *, RowOutput *, const unsigned char *,
							      const unsigned char *);

template <CharacterModel model> void finish_record_machine(RecordState *record, RowOutput *row)
{
	Machine<model> machine = {record, row, row->layout};
	if (record->fields.in_record)
		end_record(&machine);
}

template void finish_record_machine<SHIFT_JIS_MODEL>(RecordState *, RowOutput *);
template void finish_record_machine<UTF8_MODEL>(RecordState *, RowOutput *);
