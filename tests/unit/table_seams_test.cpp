// SPDX-License-Identifier: MIT
// gridcast where the fast loop and the machine meet, and at the block
// edges of real sizes, in every dialect: simple lines and lines the
// machine takes, mixed, behind every shift from 0 to 63 bytes, at read
// sizes and output blocks from a few bytes to the real block; and every
// byte that a dialect reads in its own way (a quote that opens, closes or
// is doubled, a line feed inside quotes, a byte to escape) at every offset
// of a 64-byte window at the block's edge and the output block's. The
// expected page comes from the whole-record models.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gridcast/run.h"
#include "reference/table_rows.h"
#include "reference/utf8.h"
#include "run_fixture.h"

namespace {

struct Dialect {
	std::vector<std::string> options;
	ReferenceOptions model;
	bool utf8;		// -u: the model's page in UTF-8
	bool utf8_input;	// the input in UTF-8, and so the page
};

// With the input in UTF-8 the page must be the one that the Shift-JIS
// input makes with -u: the models' page, in UTF-8.
const Dialect DIALECTS[] = {
    {{}, {false, false, false}, false, false},
    {{"-q"}, {true, false, false}, false, false},
    {{"-w"}, {false, false, true}, false, false},
    {{"-q", "-t", "-w"}, {true, true, true}, false, false},
    {{"-u"}, {false, false, false}, true, false},
    {{"-q", "-t", "-w", "-u"}, {true, true, true}, true, false},
    {{"--from=utf-8"}, {false, false, false}, true, true},
    {{"-q", "-t", "-w"}, {true, true, true}, true, true},
};

std::string dialect_name(const Dialect &d)
{
	std::string name;
	for (const std::string &o : d.options)
		name += o + " ";
	return name;
}

// A parameter file in a file of its own for the test's runs.
struct ParameterFile {
	char path[32] = "/tmp/table_seams_test.XXXXXX";
	explicit ParameterFile(const std::string &records)
	{
		int fd = mkstemp(path);
		EXPECT_GE(fd, 0);
		EXPECT_EQ(write(fd, records.data(), records.size()), static_cast<ssize_t>(records.size()));
		close(fd);
	}
	~ParameterFile() { unlink(path); }
};

// The run's page from the table's opening on, against the model's. The
// columns' 'X' is hidden with -q and has no cell without it.
bool run_matches(const Dialect &d, const char *path, std::vector<ReferenceColumn> columns, const std::string &input,
		 std::size_t read_size, std::size_t capacity)
{
	if (!d.model.spreadsheet) {
		std::vector<ReferenceColumn> shown;
		for (const ReferenceColumn &c : columns)
			if (c.kind != 'X')
				shown.push_back(c);
		columns = shown;
	}
	std::vector<std::string> args = {"gridcast"};
	args.insert(args.end(), d.options.begin(), d.options.end());
	args.push_back(path);
	RunResult r = run_on_streams(run_gridcast, args, d.utf8_input ? reference_utf8(input) : input, read_size, capacity);
	std::string body = reference_table_body(columns, input, d.model);
	return r.status == 0 && r.err.empty() && after_table_opening(r.out, d.model) == (d.utf8 ? reference_utf8(body) : body);
}

struct Table {
	const char *parameters;
	std::vector<ReferenceColumn> columns;
};

TEST(TableSeams, MixedLinesAtEveryOffsetOfEveryBlock)
{
	const Table tables[] = {
	    {"C6\nC6\nC6\nC6\n", {{'C', 6}, {'C', 6}, {'C', 6}, {'C', 6}}},	// narrow
	    {"C8\nN10\nX3\nN6\nC40\n", {{'C', 8}, {'N', 10}, {'X', 3}, {'N', 6}, {'C', 40}}},
	};
	// Simple lines, and lines with what only the machine takes: an
	// exponent, a quote in a number, a lone CR, a NUL, a lead byte before a
	// comma, a lone lead byte at the end, a long number; -q's quoted
	// fields, doubled quotes and a cell of two lines, bytes to escape; and
	// a line of no fields, and one with more fields than columns.
	const std::string lines[] = {
	    "abc,1234,x,-12.5,\x82\xA0\x82\xA2",
	    "\"a,b\",1,\"q\"\"x\",22,\x93\xFA\x93\xFA\x93\xFA\x93\xFA\x93\xFA",
	    "12\x8C\x8E" "20\x93\xFA,0001234,,7,cut here at forty bytes and then some more",
	    "x,1e5,\"1,2\",3",
	    "a\rb,1\r2,c",
	    std::string("nul\0,9,9", 8),
	    "\x82,1,\x93",
	    "y,12345678901234567890123456789012345,5",
	    "",
	    "a,1,b,2,c,3,d,4,e,5",
	    "\"<x>\",\"1,234\x89\x7e\",\"\"\"\",\"-1234.5\",a&b",
	    "\"two\nlines\",\x81\x8f" "300,\"1,2\"3,(1234),\"x\"",
	    "<,&,>,\"&\",\"a\"\"<\"\"b\",\"12\"\"3\",y",
	};
	constexpr std::size_t LINES = sizeof lines / sizeof lines[0];
	// Blocks of a few bytes, of a few rows, and the real one.
	std::vector<std::size_t> sizes = {7, 200, 1000, 4093, TEXT_BLOCK_SIZE};
	std::vector<std::string> wrong;
	for (const Table &table : tables) {
		ParameterFile parameters(table.parameters);
		// In UTF-8, the lines that CP932 holds.
		std::string input, held;
		for (std::size_t shift = 0; input.size() < 3 * TEXT_BLOCK_SIZE / 2 || shift < 64; shift++) {
			std::string line = std::string(shift % 64, 's') + "," + lines[shift % LINES] + "\r\n";
			input += line;
			if (holds_as_cp932(line))
				held += line;
		}
		for (const Dialect &d : DIALECTS) {
			for (std::size_t read_size : sizes) {
				for (std::size_t capacity : sizes) {
					if (read_size > TEXT_BLOCK_SIZE || capacity > TEXT_BLOCK_SIZE)
						continue;
					if (!run_matches(d, parameters.path, table.columns, d.utf8_input ? held : input,
							 read_size, capacity))
						wrong.push_back(std::string(table.parameters) + " " + dialect_name(d) +
								"reads " + std::to_string(read_size) + " block " +
								std::to_string(capacity));
				}
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Lines of a fixed length whose one byte of interest, in a character or a
// numeric field, meets the block's edge at each offset of a 64-byte
// window as the first line grows from 0 to 63 bytes; the output block is
// shortened by as much, so that the rows meet its edge at every offset too.
TEST(TableSeams, EveryQuoteAndEscapeAtEveryOffsetOfTheBlockEdges)
{
	const Table table = {"C12\nN12\nC12\n", {{'C', 12}, {'N', 12}, {'C', 12}}};
	ParameterFile parameters(table.parameters);
	// Each padded to a line of 40 bytes.
	const std::string tails[] = {
	    "\"ab,cd\",12,x",	     // a quote that opens, a comma inside, one that closes
	    "\"a\"\"b\",\"1,234\",x",   // a doubled quote; a quoted number
	    "\"a\nb\",1,x",	     // a line feed inside quotes
	    "<b,1,x",		     // a byte to escape at the line's start
	    "\x82\xA0\"q\",\"-1\",\"<\"", // a quote behind a double-byte character, an escape in quotes
	};
	std::vector<std::string> wrong;
	for (const std::string &tail : tails) {
		std::string line = tail + std::string(38 - tail.size(), 'z') + "\r\n";
		for (std::size_t shift = 0; shift < 64; shift++) {
			std::string input = std::string(shift, 's') + "\r\n";
			while (input.size() < TEXT_BLOCK_SIZE + 4 * line.size())
				input += line;
			for (const Dialect &d : DIALECTS) {
				if (!run_matches(d, parameters.path, table.columns, input, TEXT_BLOCK_SIZE,
						 TEXT_BLOCK_SIZE - (TEXT_BLOCK_SIZE > 64 ? shift : 0)))
					wrong.push_back(dialect_name(d) + "tail " + std::to_string(&tail - tails) +
							" shift " + std::to_string(shift));
			}
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A row wider than the output block goes out in parts, and a part may end
// inside a double-byte character: with -u the writer holds its lead byte
// for the next block. Cells of double-byte characters behind 0 to 3
// letters put the block's edge on each byte of a pair.
TEST(TableSeams, WideRowsSplitAtTheFlushInUtfEight)
{
	const Table table = {"C32767\nC32767\nC32767\n", {{'C', 32767}, {'C', 32767}, {'C', 32767}}};
	ParameterFile parameters(table.parameters);
	std::vector<std::string> wrong;
	for (std::size_t shift = 0; shift < 4; shift++) {
		std::string field;
		while (field.size() < 33000)	// longer than a cell, so that the cells are all pairs
			field += "\x82\xA0\x93\x8C";
		std::string line = std::string(shift, 's') + field + "," + field + ",<" + field;
		std::string input = line + "\r\n" + line + "\r\n";
		for (const Dialect &d : DIALECTS) {
			if (d.utf8 && !run_matches(d, parameters.path, table.columns, input, TEXT_BLOCK_SIZE, TEXT_BLOCK_SIZE))
				wrong.push_back(dialect_name(d) + "shift " + std::to_string(shift));
		}
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

} // namespace
