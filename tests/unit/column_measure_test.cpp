// SPDX-License-Identifier: MIT
// --measure against the tables it measures: for random tables in the -q
// dialect, with and without a heading, the parameter file it writes gives
// a table in which every field stands whole in its cell, no number is
// filled with '#', and a column is numeric only where all its fields are
// figures; and it writes the same file at every block size. Then, in
// all four dialects, the conversion itself with the file it wrote: every
// cell of the page shows its field whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gridcast/column_table.h"
#include "gridcast/run.h"
#include "reference/page_cells.h"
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

// The kinds of column the tables of every dialect are made of.
enum ColumnKind { TEXT_COLUMN, PLAIN_COLUMN, AMOUNT_COLUMN, GROUPED_COLUMN, SIGNED_COLUMN, LONG_COLUMN };

// A field of a column of the kind, as the cell should show it; none holds
// a double quote, which the default dialect cannot hold in data. A column
// of amounts has one format, `style`, among plain numbers, as a sheet's
// column has.
std::string table_field(ColumnKind kind, bool spreadsheet, unsigned style, std::mt19937 &random)
{
	auto pick = [&](std::vector<std::string> from) { return from[random() % from.size()]; };
	auto digits = [&](std::size_t n) {
		std::string d(n, '0');
		for (char &c : d)
			c = static_cast<char>('0' + random() % 10);
		return d;
	};
	switch (kind) {
	case TEXT_COLUMN:
		return pick({"abc", "a,b", "\x93\x8c\x8b\x9e", "\xb6\xc0 x", "", "1e5", "--5", ".-5", "12-", "<&>",
			     spreadsheet ? "two\nlines" : "two lines", spreadsheet ? "1\x93\n2" : "1 2"});
	case PLAIN_COLUMN:
		return pick({"", "-"}) + digits(1 + random() % 12) + pick({"", "", ".5", ".0625", "."});
	case AMOUNT_COLUMN:
		if (random() % 2)
			return table_field(PLAIN_COLUMN, spreadsheet, style, random);
		return std::vector<std::string>{"300\x89\x7e", "$758", "376)", "\x81\xa3" "300", "12.5%", "(1234)",
						"\x81\x8f" "1200", "-\x81\x8f" "12,000", "1 000", "3000",
						"12\x81\xa3" "345.25"}[style % 11];
	case GROUPED_COLUMN:
		return pick({"1,234", "12,345,678", "-1,000", "999"});
	case SIGNED_COLUMN:
		return pick({"+", "-"}) + digits(1 + random() % 9);
	case LONG_COLUMN:
		return random() % 3 ? digits(1 + random() % 20) : digits(24570 + random() % 50000);
	}
	return "";
}

const char *const HEADINGS[] = {"Amount, yen", "Total", "Name", "\x8b\xe0\x8a\x7a", "x,y,z", "", ("a \x81\x40" "b")};

// A field as the dialect reads it back as `field`: with -q as a sheet
// writes it, and without -q in double quotes where it holds a comma, and
// now and then where it does not.
std::string written_field(const std::string &field, bool spreadsheet, std::mt19937 &random)
{
	if (spreadsheet)
		return as_written(field);
	if (field.find(',') != std::string::npos || random() % 8 == 0)
		return "\"" + field + "\"";
	return field;
}

// A field or cell in a message: its first bytes.
std::string shown(const std::string &bytes)
{
	return "[" + bytes.substr(0, 60) + (bytes.size() > 60 ? "...]" : "]");
}

std::string parameter_path(const std::string &records)
{
	char path[] = "/tmp/column_measure_test.XXXXXX";
	int fd = mkstemp(path);
	EXPECT_GE(fd, 0);
	EXPECT_EQ(write(fd, records.data(), records.size()), static_cast<ssize_t>(records.size()));
	close(fd);
	return path;
}

// Random tables of every kind of column in the four dialects: measured,
// then converted with the measured file in the same dialect, and read
// back from the page: every heading and text cell shows its field from
// its start, every numeric cell its figure whole, right-aligned, grouped
// only in thousands of digits, never '#'. A column of plain numbers is
// numeric, and a character column as wide as its longest field.
TEST(ColumnMeasure, MeasuredFileFitsTheConversionInEveryDialect)
{
	std::mt19937 random(24576);
	for (int table = 0; table < 240; table++) {
		const bool spreadsheet = table % 2 == 1, heading = table % 4 >= 2;
		std::vector<std::string> options;
		if (spreadsheet)
			options.push_back("-q");
		if (heading)
			options.push_back("-t");
		SCOPED_TRACE("table " + std::to_string(table) + (spreadsheet ? " -q" : "") + (heading ? " -t" : ""));
		std::size_t columns = 1 + random() % 6;
		std::vector<ColumnKind> kinds;
		std::vector<unsigned> styles;
		for (std::size_t c = 0; c < columns; c++) {
			kinds.push_back(static_cast<ColumnKind>(random() % 6));
			styles.push_back(static_cast<unsigned>(random()));
		}
		std::vector<std::vector<std::string>> records;
		if (heading) {
			records.emplace_back();
			for (std::size_t c = 0; c < columns; c++)
				records[0].push_back(HEADINGS[random() % (sizeof HEADINGS / sizeof HEADINGS[0])]);
		}
		std::size_t body = 1 + random() % 12;
		for (std::size_t r = 0; r < body; r++) {
			records.emplace_back();
			for (std::size_t c = 0; c < columns; c++)
				records.back().push_back(table_field(kinds[c], spreadsheet, styles[c], random));
		}
		std::string input;
		std::vector<bool> quoted(columns, false);	// without -q: a field below the heading in quotes
		for (std::size_t r = 0; r < records.size(); r++) {
			for (std::size_t c = 0; c < columns; c++) {
				std::string written = written_field(records[r][c], spreadsheet, random);
				input += (c > 0 ? "," : "") + written;
				if (!spreadsheet && !(heading && r == 0) && written.find('"') != std::string::npos)
					quoted[c] = true;
			}
			input += random() % 2 ? "\r\n" : "\n";
		}

		std::size_t block = table % 5 == 0 ? 7 : TEXT_BLOCK_SIZE;
		Measured m = measure(options, input, block);
		ASSERT_EQ(m.columns.size(), columns) << m.file;
		std::string path = parameter_path(m.file);
		std::vector<std::string> args = {"gridcast"};
		args.insert(args.end(), options.begin(), options.end());
		args.push_back(path);
		RunResult page = run_on_streams(run_gridcast, args, input, block, block);
		unlink(path.c_str());
		ASSERT_EQ(page.status, 0);
		std::vector<std::vector<std::string>> cells = page_cells(page.out, m.columns);
		ASSERT_EQ(cells.size(), records.size()) << "the page is not rows of the measured cells";

		for (std::size_t c = 0; c < columns; c++) {
			SCOPED_TRACE("column " + std::to_string(c) + " " + m.file);
			const ReferenceColumn &column = m.columns[c];
			std::size_t longest = 1;
			bool marked = false;	// a field below the heading holds other bytes than a figure's of -q
			for (std::size_t r = 0; r < records.size(); r++) {
				std::string field = records[r][c];
				std::replace(field.begin(), field.end(), '\n', ' ');	// a multi-line cell's line feed
				const std::string &cell = cells[r][c];
				longest = std::max(longest, field.size());
				if (column.kind == 'N' && !(heading && r == 0)) {
					EXPECT_TRUE(figure_shown_whole(field, cell)) << shown(field) << " as " << shown(cell);
				} else {
					EXPECT_TRUE(text_shown_whole(field, cell)) << shown(field) << " as " << shown(cell);
				}
				if (!(heading && r == 0))
					marked |= field.find_first_not_of("+-.0123456789") != std::string::npos;
			}
			if (column.kind == 'C') {
				EXPECT_EQ(column.width, std::min<std::size_t>(longest, MAX_WIDTH));
			}
			if ((kinds[c] == PLAIN_COLUMN && !quoted[c]) || (spreadsheet && (kinds[c] == AMOUNT_COLUMN || kinds[c] == GROUPED_COLUMN))) {
				EXPECT_EQ(column.kind, 'N');
			}
			if (!spreadsheet && marked) {
				EXPECT_EQ(column.kind, 'C') << "a column of formatted amounts or text as numeric";
			}
			if (longest >= 24576 && column.kind == 'N') {
				ADD_FAILURE() << "a figure of " << longest << " digits in a numeric column";
			}
		}
	}
}

} // namespace
