// SPDX-License-Identifier: MIT

#include "gridcast/column_measure.h"

#include <cstring>

#include "common/byte_search.h"
#include "common/decimal.h"
#include "common/character_model.h"
#include "gridcast/record_fields.h"

namespace {

bool past_last_column(const ColumnMeasure *m)
{
	return m->column >= MAX_COLUMNS;
}

// How the current field's bytes are taken: only counted where its kind is
// settled as text.
RunKind run_for_field(const ColumnMeasure *m)
{
	if (past_last_column(m))
		return SKIP_TEXT;
	if (m->heading)
		return BYTE_RULES;
	return m->figures_only[m->column] ? COUNT_FIGURE : SKIP_TEXT;
}

void begin_field(ColumnMeasure *m)
{
	m->run = run_for_field(m);
	m->fields.field = FIELD_START;
	m->fields.second_byte_next = false;
	m->after_joiner = false;
	m->length = 0;
	start_numeric_field(&m->number);
	start_figure_check(&m->figure);
}

void start_record(ColumnMeasure *m)
{
	m->heading = m->heading_next;
	m->heading_next = false;
	m->fields.in_record = true;
	m->column = 0;
	begin_field(m);
}

void keep_name_byte(ColumnMeasure *m, unsigned char b)
{
	if (m->name_lengths[m->column] < NAME_BYTES && !m->name_closed[m->column])
		m->names[m->column][m->name_lengths[m->column]++] = b;
}

// UTF-8: a heading's character of several bytes goes into its name where
// it fits whole; the name ends in front of the first that does not.
void keep_name_character(ColumnMeasure *m, const unsigned char *p, std::size_t n)
{
	const int c = m->column;
	if (m->name_closed[c] || m->name_lengths[c] + n > NAME_BYTES) {
		m->name_closed[c] = true;
		return;
	}
	std::memcpy(m->names[c] + m->name_lengths[c], p, n);
	m->name_lengths[c] += n;
}

// UTF-8: a character of several bytes of the field's cell text.
void count_character(ColumnMeasure *m, const unsigned char *p, std::size_t n)
{
	const std::size_t columns = utf8_columns(p, n, &m->after_joiner);
	m->length += columns;
	if (past_last_column(m))
		return;
	if (m->heading) {
		keep_name_character(m, p, n);
		return;
	}
	count_numeric_character(&m->number, columns);
	m->number.length += columns;	// the measure counts a number's text in columns
	m->figure.only_marks &= m->spreadsheet && is_utf8_figure_mark(p, n);
}

// A byte of the field's cell text, not a second byte; second_byte_next
// says whether it is a lead byte. This, finish_field and end_field are
// inlined where the tokenizer takes bytes: a call for each byte or field
// would cost more than the rules do.
[[gnu::always_inline]] inline void count_byte(ColumnMeasure *m, unsigned char b)
{
	m->length++;
	m->after_joiner = false;
	if (past_last_column(m))
		return;
	if (m->heading) {
		keep_name_byte(m, b);
		return;
	}
	if (m->fields.second_byte_next)
		check_figure_lead(&m->figure, b, m->spreadsheet);
	else if (b >= '0' && b <= '9')
		check_figure_digit(&m->figure);
	else
		check_figure_byte(&m->figure, &m->number, b, m->spreadsheet);
	if (count_numeric_byte(&m->number, b))
		m->number.length++;
}

void count_second_byte(ColumnMeasure *m, unsigned char b)
{
	m->length++;
	if (past_last_column(m))
		return;
	if (m->heading) {
		keep_name_byte(m, b);
		return;
	}
	m->number.length++;
	check_figure_second_byte(&m->figure, b);
}

// A field has ended: at its comma, at the end of its record or at a NUL.
[[gnu::always_inline]] inline void finish_field(ColumnMeasure *m)
{
	if (past_last_column(m)) {
		m->more_fields = true;
		return;
	}
	const int c = m->column;
	if (c >= m->columns)
		m->columns = c + 1;
	// A lead byte that ends the field stands alone, and a cell keeps it
	// only where it has a byte of room behind it: the cut makes a blank
	// of a lead byte at its end.
	const std::size_t needed = m->length + (m->fields.second_byte_next ? 1 : 0);
	if (m->heading) {
		// A name ends on a whole character.
		std::size_t n = m->name_lengths[c];
		if (m->model == SHIFT_JIS_MODEL && n > 0 && ends_in_open_lead(m->names[c], m->names[c] + n))
			m->name_lengths[c] = n - 1;
		if (needed > m->heading_widths[c])
			m->heading_widths[c] = needed;
		return;
	}
	if (needed > m->text_widths[c])
		m->text_widths[c] = needed;
	if (m->length == 0 || !m->figures_only[c])
		return;
	m->any_figure[c] = true;
	const std::size_t places = grouped_places(&m->number, m->spreadsheet);
	m->figures_only[c] = shows_as_figure(&m->figure, m->fields.second_byte_next, places);
	std::size_t number = number_length(m->number.length, places);
	if (number > m->number_widths[c])
		m->number_widths[c] = number;
}

[[gnu::always_inline]] inline void end_field(ColumnMeasure *m)
{
	finish_field(m);
	m->column++;
	begin_field(m);
}

void end_record(ColumnMeasure *m)
{
	if (m->fields.field != DROPPING)
		finish_field(m);
	m->fields.in_record = false;
	m->run = BYTE_RULES;
}

// The next byte from p on that the rules look at: a comma, a double quote,
// a control byte up to CR, or the stop byte behind the block's data.
const unsigned char *next_looked_at(const unsigned char *p)
{
	unsigned found;
	while ((found = find32(p, CR, COMMA, QUOTE)) == 0)
		p += STEP;
	return p + lowest_bit(found);
}

// In a field whose kind is settled as text, the bytes up to the next one
// that the rules look at are only counted; the last of them may leave a
// second byte to come.
const unsigned char *skip_text(ColumnMeasure *m, const unsigned char *p)
{
	const unsigned char *start = p;
	p = next_looked_at(p);
	const std::size_t n = static_cast<std::size_t>(p - start);
	if (m->model == UTF8_MODEL) {
		m->length += utf8_text_columns(start, n, &m->after_joiner);
		m->fields.second_byte_next = false;
	} else {
		m->length += n;
		m->fields.second_byte_next = ends_in_open_lead(start, p);
	}
	if (m->fields.field == FIELD_START && p > start)
		m->fields.field = OUTSIDE_QUOTES;
	return p;
}

// Whether a column is numeric: every field below the heading a figure,
// and at least one, and its longest number text fits the widest cell, or
// else that figure would be all '#' where as text it would show whole.
bool column_is_numeric(const ColumnMeasure *m, int c)
{
	return m->figures_only[c] && m->any_figure[c] && fits_widest_cell(m->number_widths[c]);
}

void write_decimal(TextWriter *out, std::size_t n)
{
	unsigned char digits[DECIMAL_DIGITS];
	write_bytes(out, digits, format_decimal(n, digits));
}

// In a field below the heading that may still be a figure, the bytes up
// to the next one that the rules look at, counted in one loop with the
// field's counts at hand; the last of them may leave a second byte to
// come.
const unsigned char *count_figure_run(ColumnMeasure *m, const unsigned char *p)
{
	const unsigned char *start = p;
	const unsigned char *q = next_looked_at(p);
	NumericField *number = &m->number;
	std::size_t n = static_cast<std::size_t>(q - start);
	const unsigned wanted = n >= STEP ? ~0u : (1u << n) - 1;
	if (n > 0 && n <= STEP && (range32(start, '0', '9') & wanted) == wanted) {
		// Digits only, as most runs of a figure are.
		check_figure_digit(&m->figure);
		number->started = true;
		number->integer_count += number->past_point ? 0 : n;
		number->shape = next_number_shape(number->shape, '0');
		number->length += n;
		m->length += n;
		m->fields.second_byte_next = false;
		if (m->fields.field == FIELD_START)
			m->fields.field = OUTSIDE_QUOTES;
		return q;
	}
	if (m->model == UTF8_MODEL) {
		// The bytes one at a time, and each character of several bytes
		// whole.
		for (; p < q; p++) {
			if (*p < 0x80) {
				m->fields.second_byte_next = false;
				m->after_joiner = false;
				count_byte(m, *p);
				continue;
			}
			const std::size_t k = utf8_sequence_length(*p);
			count_character(m, p, k);
			p += k - 1;
		}
		if (m->fields.field == FIELD_START && q > start)
			m->fields.field = OUTSIDE_QUOTES;
		return q;
	}
	FigureCheck figure = m->figure;
	bool second = false;
	std::size_t text = 0;	// bytes of the number's text: all but the sign's minus signs
	for (; p < q; p++) {
		unsigned char b = *p;
		text++;
		if (second) {
			second = false;
			check_figure_second_byte(&figure, b);
		} else if (b >= '0' && b <= '9') {
			check_figure_digit(&figure);
			number->started = true;
			number->integer_count += !number->past_point;
			number->shape = next_number_shape(number->shape, b);
		} else {
			if (is_sjis_lead_byte(b)) {
				second = true;
				check_figure_lead(&figure, b, m->spreadsheet);
			} else {
				check_figure_byte(&figure, number, b, m->spreadsheet);
			}
			text -= !count_numeric_byte(number, b);
		}
	}
	number->length += text;
	m->figure = figure;
	m->length += static_cast<std::size_t>(q - start);
	m->fields.second_byte_next = second;
	if (m->fields.field == FIELD_START && q > start)
		m->fields.field = OUTSIDE_QUOTES;
	return q;
}

// The measure as the tokenizer reads records into it.
struct Measure {
	ColumnMeasure *m;
};

// The tokenizer's view of the measure (record_fields.h): the records are
// read as a conversion in the same dialect reads them, with -q as a
// spreadsheet writes them, and without it as a character column reads
// them, where a double quote below the heading makes its column text. The
// heading's quotes leave the kind alone: with -t the conversion reads the
// heading row as a character column does in every column (table_row.h).

inline RecordFields *fields_of(Measure *r)
{
	return &r->m->fields;
}

inline QuoteRule quote_rule_of(Measure *r)
{
	return r->m->spreadsheet ? SPREADSHEET_QUOTES : TOGGLING_QUOTES;
}

// The runs of a field whose kind is settled, or that may still be a
// figure, and the usual end of a field, taken at once.
inline const unsigned char *take_in_bulk(Measure *r, const unsigned char *p, const unsigned char *end)
{
	ColumnMeasure *m = r->m;
	while (m->run != BYTE_RULES && !m->fields.second_byte_next && m->fields.field < QUOTE_WAITS) {
		p = m->run == SKIP_TEXT ? skip_text(m, p) : count_figure_run(m, p);
		if (p >= end || *p != COMMA || m->fields.field == INSIDE_QUOTES || m->fields.second_byte_next)
			break;
		end_field(m);
		p++;
	}
	return p;
}

inline void begin_record(Measure *r)
{
	start_record(r->m);
}

inline void take_data_byte(Measure *r, unsigned char b)
{
	count_byte(r->m, b);
}

inline void take_second_byte(Measure *r, unsigned char b)
{
	count_second_byte(r->m, b);
}

inline void take_data_character(Measure *r, const unsigned char *p, std::size_t n)
{
	count_character(r->m, p, n);
}

inline void toggle_quotes(Measure *r)
{
	ColumnMeasure *m = r->m;
	if (!past_last_column(m) && !m->heading)
		m->figures_only[m->column] = false;
}

inline void end_field(Measure *r)
{
	end_field(r->m);
}

inline void end_text(Measure *r)
{
	finish_field(r->m);
}

inline void end_record(Measure *r)
{
	end_record(r->m);
}

} // namespace

void start_column_measure(ColumnMeasure *m, bool spreadsheet, bool heading, CharacterModel model)
{
	m->spreadsheet = spreadsheet;
	m->model = model;
	m->columns = 0;
	m->more_fields = false;
	for (int c = 0; c < MAX_COLUMNS; c++) {
		m->text_widths[c] = 0;
		m->number_widths[c] = 0;
		m->heading_widths[c] = 0;
		m->figures_only[c] = true;
		m->any_figure[c] = false;
		m->name_lengths[c] = 0;
		m->name_closed[c] = false;
	}
	m->heading_next = heading;
	m->fields.in_record = false;
	m->run = BYTE_RULES;
}

void measure_block(ColumnMeasure *m, const unsigned char *p, const unsigned char *end)
{
	Measure measure = {m};
	if (m->model == UTF8_MODEL) {
		while (p < end)
			p = take_record_bytes<UTF8_MODEL>(&measure, p, end);
		return;
	}
	while (p < end)
		p = take_record_bytes<SHIFT_JIS_MODEL>(&measure, p, end);
}

void finish_column_measure(ColumnMeasure *m)
{
	if (m->fields.in_record)
		end_record(m);
}

void write_measured_columns(const ColumnMeasure *m, TextWriter *out)
{
	for (int c = 0; c < m->columns; c++) {
		bool numeric = column_is_numeric(m, c);
		std::size_t width = numeric ? m->number_widths[c] : m->text_widths[c];
		if (m->heading_widths[c] > width)
			width = m->heading_widths[c];
		width = width < 1 ? 1 : width > MAX_WIDTH ? MAX_WIDTH : width;
		write_byte(out, numeric ? 'N' : 'C');
		write_decimal(out, width);
		write_byte(out, ' ');
		if (m->name_lengths[c] > 0) {
			write_bytes(out, m->names[c], m->name_lengths[c]);
		} else {
			write_tag(out, "column ");
			write_decimal(out, static_cast<std::size_t>(c) + 1);
		}
		write_line_end(out);
	}
}
