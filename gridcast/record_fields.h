// SPDX-License-Identifier: MIT
// The dialect's tokenizer: a record's bytes, one at a time, into fields by
// their quote rules, for the record machine, which writes each field's cell,
// and --measure, which counts it. Carriage returns are dropped wherever they
// stand, a record's end is a line feed's case, and a NUL ends a record's
// text. The tokenizer may stop at a block's end anywhere in a record and go
// on in the next block; its state is the reader's RecordFields.
//
// A reader R gives, as functions of an R *:
//   RecordFields *fields_of(r)
//   QuoteRule quote_rule_of(r)           the current field's
//   const unsigned char *take_in_bulk(r, p, end)
//                                        the bytes from p on that the reader
//                                        takes by itself, or p
//   void begin_record(r)                 before the record's first byte
//   void take_data_byte(r, b)            a byte of the field's data that is
//                                        no second byte; second_byte_next
//                                        already says whether it is a lead
//   void take_second_byte(r, b)         Shift-JIS
//   void take_data_character(r, p, n)    UTF-8: a character of n bytes, from
//                                        C2 on, of the field's data
//   void toggle_quotes(r)                a double quote that flips the quoted
//                                        state and is dropped
//   void end_field(r)                    at the comma that ends the field
//   void end_text(r)                     at a NUL: the field ends, and the
//                                        record's text with it
//   void end_record(r)                   at its line feed or the input's end;
//                                        second_byte_next says whether the
//                                        last byte was a lead byte alone

#ifndef GRIDCAST_RECORD_FIELDS_H
#define GRIDCAST_RECORD_FIELDS_H

#include <cstring>

#include "common/character_model.h"
#include "common/text_stream.h"
#include "gridcast/field_state.h"

constexpr unsigned char COMMA = ',';
constexpr unsigned char QUOTE = '"';

// A byte of a field, not a second byte, CR, LF or NUL, by the field's quote
// rule.
template <typename R> [[gnu::always_inline]] inline void take_field_byte(R *r, unsigned char b)
{
	RecordFields *f = fields_of(r);
	switch (quote_rule_of(r)) {
	case TOGGLING_QUOTES:
		// A double quote flips the quoted state and is dropped; a comma
		// in quotes is data.
		if (b == QUOTE) {
			f->field = f->field == INSIDE_QUOTES ? OUTSIDE_QUOTES : INSIDE_QUOTES;
			toggle_quotes(r);
			return;
		}
		if (b == COMMA && f->field != INSIDE_QUOTES) {
			end_field(r);
			return;
		}
		break;
	case NO_QUOTES:
		if (b == COMMA) {
			end_field(r);
			return;
		}
		break;
	case SPREADSHEET_QUOTES:
		// A field that begins with a double quote runs to the quote that
		// closes it; inside it "" is one double quote and a comma is
		// data. Any other double quote is data.
		if (f->field == INSIDE_QUOTES) {
			if (b == QUOTE) {
				f->field = QUOTE_WAITS;
				return;
			}
			break;
		}
		if (b == QUOTE && f->field == FIELD_START) {
			f->field = INSIDE_QUOTES;
			return;
		}
		if (b == COMMA) {
			end_field(r);
			return;
		}
		f->field = OUTSIDE_QUOTES;
		break;
	}
	f->second_byte_next = is_sjis_lead_byte(b);
	take_data_byte(r, b);
}

// Takes bytes from p on, up to the end of one record, and returns behind
// the line feed that ends it, or `end` where the block ends first. The
// record's characters are of the model's; in UTF-8 no character crosses
// the block's end.
template <CharacterModel model, typename R>
[[gnu::always_inline]] inline const unsigned char *take_record_bytes(R *r, const unsigned char *p,
								     const unsigned char *end)
{
	RecordFields *f = fields_of(r);
	while (p < end) {
		p = take_in_bulk(r, p, end);
		if (p >= end)
			return end;
		unsigned char b = *p++;
		if (b == CR)
			continue;	// dropped wherever it stands, so it begins no record
		if (!f->in_record)
			begin_record(r);
		if (f->field == DROPPING) {
			// Up to the line feed, which ends the record, quotes or not.
			if (b != LF) {
				const void *lf = std::memchr(p, LF, static_cast<std::size_t>(end - p));
				if (lf == nullptr)
					return end;
				p = static_cast<const unsigned char *>(lf) + 1;
			}
			end_record(r);
			return p;
		}
		if (b == 0) {	// the record's text ends; a lead byte before it stands alone
			end_text(r);
			f->field = DROPPING;
			continue;
		}
		if (f->second_byte_next && b != LF) {
			f->second_byte_next = false;
			take_second_byte(r, b);
			continue;
		}
		const bool lead_alone = f->second_byte_next;	// before a line feed a lead byte stands alone
		f->second_byte_next = false;
		if (f->field == QUOTE_WAITS) {
			// The byte after a double quote inside quotes: another one is
			// a double quote of the data, anything else follows the
			// quotes' end.
			if (b == QUOTE) {
				f->field = INSIDE_QUOTES;
				take_data_byte(r, b);
				continue;
			}
			f->field = OUTSIDE_QUOTES;
		}
		if constexpr (model == UTF8_MODEL) {
			if (b >= 0x80) {
				// A character of several bytes: data, whatever the rule.
				if (quote_rule_of(r) == SPREADSHEET_QUOTES && f->field != INSIDE_QUOTES)
					f->field = OUTSIDE_QUOTES;
				const std::size_t n = utf8_sequence_length(b);
				take_data_character(r, p - 1, n);
				p += n - 1;
				continue;
			}
		}
		if (b == LF) {
			if (f->field == INSIDE_QUOTES && quote_rule_of(r) == SPREADSHEET_QUOTES) {
				take_data_byte(r, ' ');	// a line of a multi-line cell ends
				continue;
			}
			f->second_byte_next = lead_alone;
			end_record(r);
			return p;
		}
		take_field_byte(r, b);
	}
	return p;
}

#endif
