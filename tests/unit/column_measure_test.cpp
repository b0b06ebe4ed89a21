// SPDX-License-Identifier: MIT
// --measure against the tables it measures: for random tables in the -q
// dialect, with and without a heading, the parameter file it writes gives
// a table in which every field stands whole in its cell, no number is
// filled with '#', and a column is numeric only where all its fields are
// figures; and it writes the same file at every block size.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gridcast/run.h"
#include "reference/table_rows.h"
#include "run_fixture.h"

namespace {

enum FieldKind { PLAIN_NUMBER, FORMATTED_NUMBER, TEXT, EMPTY };

std::string random_field(FieldKind kind, std::mt19937 &random)
{
	auto pick = [&](std::vector<std::string> from) { return from[random() % from.size()]; };
	switch (kind) {
	case PLAIN_NUMBER:
		return pick({"", "-"}) + std::to_string(random() % 10000000) + pick({"", "", ".5", ".25"});
	case FORMATTED_NUMBER:
		return pick({"1,234", "\x81\x8f" "300", "-\x81\x8f" "12,000", "\x81\xa3" "5", "(1234)", "12.5%", "300\x89\x7e",
			     "+7", "1 000", "$3"});
	case TEXT:
		return pick({"abc", "a,b", "q\"x\"", "two\nlines", "\x93\x8c\x8b\x9e", "\xb6\xc0\xb6\xc5 x", "", "  ",
			     "a \x82\xa0 very much longer field of text", "<&>"});
	case EMPTY:
		return "";
	}
	return "";
}

// A field as a spreadsheet writes it: quoted where it holds a comma, a
// double quote or a line feed, "" for each double quote.
std::string as_written(const std::string &field)
{
	if (field.find_first_of(",\"\n") == std::string::npos)
		return field;
	std::string quoted = "\"";
	for (char c : field)
		quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
	return quoted + "\"";
}

struct Measured {
	std::vector<ReferenceColumn> columns;
	std::string file;
};

Measured measure(const std::vector<std::string> &options, const std::string &input, std::size_t block)
{
	std::vector<std::string> args = {"gridcast"};
	args.insert(args.end(), options.begin(), options.end());
	args.push_back("--measure");
	RunResult r = run_on_streams(run_gridcast, args, input, block, block);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	Measured m = {{}, r.out};
	std::istringstream lines(r.out);
	for (std::string line; std::getline(lines, line);)
		m.columns.push_back({line[0], std::stoul(line.substr(1))});
	return m;
}

TEST(ColumnMeasure, RandomTablesComeOutWhole)
{
	std::mt19937 random(2026);
	for (int table = 0; table < 300; table++) {
		SCOPED_TRACE("table " + std::to_string(table));
		std::size_t columns = 1 + random() % 8;
		std::vector<FieldKind> kinds;
		for (std::size_t c = 0; c < columns; c++)
			kinds.push_back(static_cast<FieldKind>(random() % 4));
		bool heading = random() % 2 == 0;
		std::string input;
		if (heading) {
			for (std::size_t c = 0; c < columns; c++)
				input += (c > 0 ? "," : "") + as_written(random_field(TEXT, random));
			input += "\r\n";
		}
		std::size_t records = 1 + random() % 40;
		for (std::size_t r = 0; r < records; r++) {
			std::size_t fields = random() % 5 == 0 ? 1 + random() % columns : columns;	// now and then ragged
			for (std::size_t c = 0; c < fields; c++) {
				FieldKind kind = kinds[c] == FORMATTED_NUMBER && random() % 2 ? PLAIN_NUMBER : kinds[c];
				input += (c > 0 ? "," : "") + as_written(random_field(kind, random));
			}
			input += "\r\n";
		}
		std::vector<std::string> options = {"-q"};
		if (heading)
			options.push_back("-t");
		Measured m = measure(options, input, TEXT_BLOCK_SIZE);
		for (std::size_t block : {std::size_t{1}, std::size_t{7}, STEP + 1}) {
			if (block < TEXT_BLOCK_SIZE) {
				EXPECT_EQ(measure(options, input, block).file, m.file) << "blocks of " << block;
			}
		}
		ASSERT_LE(m.columns.size(), columns);

		// Every field, the heading's too, is whole in its cell.
		std::string text = text_stream_bytes(input);
		bool first = true;
		for (std::size_t at = 0; at < text.size(); first = false) {
			std::vector<ReferenceField> fields = spreadsheet_record(text, at);
			for (std::size_t c = 0; c < fields.size(); c++) {
				std::string field;
				for (const std::string &u : fields[c].units)
					field += u;
				ASSERT_LT(c, m.columns.size()) << "a field behind the measured columns";
				const ReferenceColumn &column = m.columns[c];
				if (column.kind == 'N' && !(first && heading)) {
					std::string cell = numeric_cell(fields[c], column.width, true);
					EXPECT_NE(cell.find_first_not_of('#'), std::string::npos) << field;
					EXPECT_TRUE(field.empty() || kinds[c] == PLAIN_NUMBER || kinds[c] == FORMATTED_NUMBER)
					    << "a column of " << kinds[c] << " measured as numeric";
				} else {
					EXPECT_EQ(character_cell(fields[c], column.width).substr(0, field.size()), field);
				}
			}
		}
	}
}

} // namespace
