// SPDX-License-Identifier: MIT

#include "gridcast/parameter_file.h"

#include <cstring>

namespace {

// Where the next record starts in the file's current block.
struct RecordCursor {
	TextReader *file;
	std::size_t pos;
};

// Reads the next record into `record`, dropping carriage returns. Returns
// false when the file has ended before any byte of a record.
bool read_parameter_record(RecordCursor *at, unsigned char *record, std::size_t *length)
{
	TextReader *file = at->file;
	std::size_t n = 0;
	while (n < PARAMETER_RECORD_MAX) {
		if (at->pos == file->end) {
			at->pos = 0;
			if (!refill_text_reader(file))
				break;
		}
		unsigned char b = file->block[at->pos++];
		if (b == CR)
			continue;
		record[n++] = b;
		if (b == LF)
			break;
	}
	*length = n;
	return n > 0;
}

} // namespace

int parse_width(const unsigned char *bytes, std::size_t n)
{
	std::size_t i = 0;
	while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
		i++;
	bool negative = false;
	if (i < n && (bytes[i] == '+' || bytes[i] == '-'))
		negative = bytes[i++] == '-';
	int value = 0;
	for (; i < n && bytes[i] >= '0' && bytes[i] <= '9'; i++) {
		value = value * 10 + (bytes[i] - '0');
		if (value > WIDTH_PAST_LIMIT)
			value = WIDTH_PAST_LIMIT;	// stays past the limit however many digits follow
	}
	return negative ? -value : value;
}

ParameterStatus read_parameter_file(TextReader *file, ColumnTable *table, unsigned *bad_record)
{
	unsigned char record[PARAMETER_RECORD_MAX];
	std::size_t length;
	unsigned number = 0;
	RecordCursor at = {file, 0};

	table->count = 0;
	while (read_parameter_record(&at, record, &length)) {
		if (file->failed)
			return PARAMETER_FILE_UNREADABLE;
		number++;
		int width = parse_width(record + 1, length - 1);
		if (width < 1 || width > MAX_WIDTH || table->count == MAX_COLUMNS) {
			*bad_record = number;
			return PARAMETER_RECORD_BAD;
		}
		table->type_letters[table->count] = record[0];
		table->widths[table->count] = static_cast<std::int16_t>(width);
		table->count++;
	}
	return file->failed ? PARAMETER_FILE_UNREADABLE : PARAMETERS_READ;
}
