// SPDX-License-Identifier: MIT
// The parameter file reader on arbitrary bytes: it accepts exactly the files
// whose records all have a width of 1 to 32767 as written, numbers the
// first bad record, and never keeps more than 128 columns or a width
// outside that range.

#include <algorithm>

#include "fuzz_support.h"
#include "gridcast/parameter_file.h"

namespace {

// The records of a file read as a text stream, each ending after a line
// feed or after 254 bytes.
std::vector<std::string> records_of(const std::string &data)
{
	std::string text = text_stream_bytes(data);
	std::vector<std::string> records;
	for (std::size_t at = 0; at < text.size();) {
		std::size_t lf = text.find('\n', at);
		std::size_t n = lf == std::string::npos ? text.size() - at : lf + 1 - at;
		if (n > PARAMETER_RECORD_MAX)
			n = PARAMETER_RECORD_MAX;
		records.push_back(text.substr(at, n));
		at += n;
	}
	return records;
}

// Whether a record's width, from its second byte on, is 1 to 32767 as
// written: blanks and tabs, a sign, then the digits up to the first other
// byte.
bool width_is_good(const std::string &record)
{
	std::size_t i = 1;
	while (i < record.size() && (record[i] == ' ' || record[i] == '\t'))
		i++;
	bool negative = i < record.size() && record[i] == '-';
	if (i < record.size() && (record[i] == '+' || record[i] == '-'))
		i++;
	long long value = 0;
	for (; i < record.size() && record[i] >= '0' && record[i] <= '9'; i++)
		value = std::min(value * 10 + (record[i] - '0'), 1000000LL);
	return !negative && value >= 1 && value <= 32767;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static int fd = memory_file("parameters");
	static TextReader file;
	static ColumnTable table;
	std::string input(reinterpret_cast<const char *>(data), size);
	set_contents(fd, input);

	open_text_reader(&file, fd);
	unsigned bad_record = 0;
	ParameterStatus status = read_parameter_file(&file, &table, &bad_record);

	std::vector<std::string> records = records_of(input);
	std::size_t first_bad = records.size();
	for (std::size_t i = 0; i < records.size() && first_bad == records.size(); i++) {
		if (i == MAX_COLUMNS || !width_is_good(records[i]))
			first_bad = i;
	}
	FUZZ_CHECK(status != PARAMETER_FILE_UNREADABLE);
	FUZZ_CHECK(table.count <= MAX_COLUMNS);
	if (first_bad == records.size()) {
		FUZZ_CHECK(status == PARAMETERS_READ);
		FUZZ_CHECK(static_cast<std::size_t>(table.count) == records.size());
	} else {
		FUZZ_CHECK(status == PARAMETER_RECORD_BAD);
		FUZZ_CHECK(bad_record == first_bad + 1);
		FUZZ_CHECK(static_cast<std::size_t>(table.count) == first_bad);
	}
	for (int i = 0; i < table.count; i++) {
		FUZZ_CHECK(table.widths[i] >= 1 && table.widths[i] <= MAX_WIDTH);
		FUZZ_CHECK(table.type_letters[i] == static_cast<unsigned char>(records[i][0]));
	}
	return 0;
}
