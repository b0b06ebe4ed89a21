// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "gridcast/parameter_file.h"
#include "run_fixture.h"

namespace {

// Blanks and tabs are skipped, one sign is taken, and digits count up to the first other byte, so
// "+-3" and "- 5" give 0. The large cases would look valid if cut to 16 bits: 131077 is 2 * 65536
// + 5 and -65531 is 5 - 65536, so both would come out as 5.
TEST(ParseWidth, TakenAsWrittenAndSaturated)
{
	const struct {
		const char *bytes;	// a record from its second byte on
		int width;
	} cases[] = {
	    {"10\n", 10},	       {" 8\n", 8},	       {"+12 amount\n", 12}, {"\t\t7", 7},
	    {"\n", 0},	       {"", 0},		       {"-5\n", -5},	       {"32767", 32767},
	    {"12abc", 12},	       {"12 34", 12},	       {"+-3", 0},	       {"C5", 0},
	    {"- 5", 0},	       {"00000000000000000007", 7},
	    // Past the largest width the value stays past it: no wrap-around.
	    {"32768", 32768},      {"40000\n", 32768},     {"65536", 32768},      {"65537\n", 32768},
	    {"131077", 32768},     {"-65531", -32768},      {"99999999999999999999", 32768},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes);
		// The size leaves out the terminating null, so "" is a call with a length of 0.
		std::string b = c.bytes;
		EXPECT_EQ(parse_width(reinterpret_cast<const unsigned char *>(b.data()), b.size()), c.width);
	}
}

struct FileOutcome {
	ParameterStatus status;
	unsigned bad_record;
	// Stays empty unless the status is PARAMETERS_READ.
	std::string columns;	// type letter and width of each column, as "C5 N7"
};

TextReader file;
// Shared by the tests and refilled by read_file, so table.count has to be looked at before the
// next call.
ColumnTable table;

FileOutcome read_file(const std::string &bytes)
{
	int fd = fd_reading(bytes);
	open_text_reader(&file, fd);
	FileOutcome outcome = {PARAMETERS_READ, 0, ""};
	outcome.status = read_parameter_file(&file, &table, &outcome.bad_record);
	close(fd);
	// The status is part of the condition so that a refused file lists no columns, whatever the
	// table holds by then.
	for (int i = 0; outcome.status == PARAMETERS_READ && i < table.count; i++) {
		if (i > 0)
			outcome.columns += ' ';
		outcome.columns += static_cast<char>(table.type_letters[i]) + std::to_string(table.widths[i]);
	}
	return outcome;
}

TEST(ParameterFile, Records)
{
	// Records count from 1 and an empty line is one of them: "C5\nN7\n\n" fails at record 3, while
	// the line feed that ends N7 opens no record.
	const struct {
		std::string bytes;
		FileOutcome outcome;
	} cases[] = {
	    {"", {PARAMETERS_READ, 0, ""}},
	    {"C5\nN7\n", {PARAMETERS_READ, 0, "C5 N7"}},
	    {"C5\nN7", {PARAMETERS_READ, 0, "C5 N7"}},
	    {"C5\r\nN7\r\n", {PARAMETERS_READ, 0, "C5 N7"}},
	    {"c5\nn7\nX3\n", {PARAMETERS_READ, 0, "c5 n7 X3"}},
	    {"C32767\n", {PARAMETERS_READ, 0, "C32767"}},
	    {"C00000000000000000007\n", {PARAMETERS_READ, 0, "C7"}},
	    {"C65537\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C5\nC131077\n", {PARAMETER_RECORD_BAD, 2, ""}},
	    {"C-65531\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C32768\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C99999999999999999999\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C5\n\nN7\n", {PARAMETER_RECORD_BAD, 2, ""}},
	    {"C5\nN7\n\n", {PARAMETER_RECORD_BAD, 3, ""}},
	    {"C\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C-5\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {" C5\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C40000\n", {PARAMETER_RECORD_BAD, 1, ""}},
	    {"C5\n\x1aN0\n", {PARAMETERS_READ, 0, "C5"}},	// Ctrl-Z ends the file
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes);
		FileOutcome got = read_file(c.bytes);
		EXPECT_EQ(got.status, c.outcome.status);
		EXPECT_EQ(got.bad_record, c.outcome.bad_record);
		EXPECT_EQ(got.columns, c.outcome.columns);
	}
}

// A record ends after its line feed or after 254 bytes, whichever comes
// first; the rest of a longer line forms records of its own.
TEST(ParameterFile, LongLinesSplitIntoRecords)
{
	// 2 + 252 bytes fill the first record, so N4 opens the second and its 44 letters are ignored.
	std::string line300 = "C9" + std::string(252, ' ') + "N4" + std::string(44, 'x');
	EXPECT_EQ(read_file(line300 + "\n").columns, "C9 N4");

	// The 254 bytes leave the line feed over, which becomes an empty second record and is refused.
	std::string line254 = "C9" + std::string(252, 'x');
	FileOutcome got = read_file(line254 + "\n");
	EXPECT_EQ(got.status, PARAMETER_RECORD_BAD);
	EXPECT_EQ(got.bad_record, 2u);

	// One byte shorter, the line feed is the 254th byte and N1 starts the second record.
	std::string line253 = "C9" + std::string(251, 'x');
	EXPECT_EQ(read_file(line253 + "\nN1\n").columns, "C9 N1");
}

TEST(ParameterFile, AtMost128Columns)
{
	std::string records;
	for (int i = 0; i < 128; i++)
		records += "C1\n";
	EXPECT_EQ(read_file(records).status, PARAMETERS_READ);
	EXPECT_EQ(table.count, 128);

	// The extra record is well formed, so only the count can refuse it.
	FileOutcome got = read_file(records + "C1\n");
	EXPECT_EQ(got.status, PARAMETER_RECORD_BAD);
	EXPECT_EQ(got.bad_record, 129u);
}

} // namespace
