// SPDX-License-Identifier: MIT
// How a field treats its double quotes, and where it stands with them: the
// dialect's rules, which the record machine and --measure read fields by.

#ifndef GRIDCAST_FIELD_STATE_H
#define GRIDCAST_FIELD_STATE_H

// How a field treats a double quote. A character field's quotes flip the
// quoted state and are dropped (TOGGLING_QUOTES); a numeric field's are
// data (NO_QUOTES); with -q a field that begins with one runs to the quote
// that closes it, as a spreadsheet writes it (SPREADSHEET_QUOTES).
enum QuoteRule : unsigned char { TOGGLING_QUOTES, NO_QUOTES, SPREADSHEET_QUOTES };

// Where the current field stands with its double quotes.
enum FieldState : unsigned char {
	FIELD_START,	// no byte of it yet: with -q, a double quote here opens quotes
	OUTSIDE_QUOTES,	// also past the closing quote of a -q field
	INSIDE_QUOTES,
	QUOTE_WAITS,	// -q: a double quote inside quotes, a doubled one or the quotes' end
	DROPPING,	// the rest of the record up to its line feed: after a NUL, or
			// when no cell is left and the fields behind are not followed
};

// What a reader of records carries from byte to byte and across block
// edges besides its own counts.
struct RecordFields {
	bool in_record;		// a record has begun and not ended
	FieldState field;
	bool second_byte_next;	// the last byte began a double-byte character
};

#endif
