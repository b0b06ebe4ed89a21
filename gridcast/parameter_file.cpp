// SPDX-License-Identifier: MIT

#include "gridcast/parameter_file.h"

#include <cstring>

namespace {

// Reads the next record into `record`. Returns false when the file has
// ended before any byte of a record.
bool read_parameter_record(TextReader *file, unsigned char *record, std::size_t *length)
{
	std::size_t n = 0;
	while (n < PARAMETER_RECORD_MAX && (file->pos < file->end || refill_text_reader(file))) {
		const unsigned char *p = file->block + file->pos;
		std::size_t avail = file->end - file->pos;
		std::size_t take = avail < PARAMETER_RECORD_MAX - n ? avail : PARAMETER_RECORD_MAX - n;
		const void *lf = std::memchr(p, '\n', take);
		if (lf != nullptr)
			take = static_cast<std::size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
		std::memcpy(record + n, p, take);
		n += take;
		file->pos += take;
		if (lf != nullptr)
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

	table->count = 0;
	while (read_parameter_record(file, record, &length)) {
		if (file->failed)
			return PARAMETER_FILE_UNREADABLE;
		number++;
		int width = parse_width(record + 1, length - 1);
		if (width < 1 || width > MAX_WIDTH || table->count == MAX_COLUMNS) {
			*bad_record = number;
			return PARAMETER_RECORD_BAD;
		}
		ColumnSpec column = {record[0], static_cast<std::int16_t>(width)};
		table->type_letters[table->count] = column.type_letter;
		table->widths[table->count] = column.width;
		table->count++;
	}
	return file->failed ? PARAMETER_FILE_UNREADABLE : PARAMETERS_READ;
}
