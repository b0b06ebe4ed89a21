// SPDX-License-Identifier: MIT
// gridcast where the fast loop and the machine meet, and at the block
// edges of real sizes: simple lines and lines the machine takes, mixed,
// behind every shift from 0 to 63 bytes, at read sizes and output blocks
// from a few bytes to the real block. The expected page comes from the
// whole-line reference model of the fuzz targets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "reference/table_rows.h"
#include "gridcast/run.h"
#include "run_fixture.h"

namespace {

std::string expected_page(const std::vector<ReferenceColumn> &columns, const std::string &input)
{
	return with_crlf("<HTML><HEAD></HEAD><BODY>\n<table rules=\"all\">\n") +
	       reference_table_body(columns, input, {false, false, false});
}

struct Table {
	const char *parameters;
	std::vector<ReferenceColumn> columns;
};

TEST(TableSeams, MixedLinesAtEveryOffsetOfEveryBlock)
{
	const Table tables[] = {
	    {"C6\nC6\nC6\nC6\n", {{'C', 6}, {'C', 6}, {'C', 6}, {'C', 6}}},	// narrow
	    {"C8\nN10\nX3\nN6\nC40\n", {{'C', 8}, {'N', 10}, {'N', 6}, {'C', 40}}},
	};
	// Simple lines, and lines with what only the machine takes: an
	// exponent, a quote in a number, a lone CR, a NUL, a lead byte before a
	// comma, a lone lead byte at the end, a long number; and a line of no
	// fields, and one with more fields than columns.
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
	};
	// Blocks of a few bytes, of a few rows, and the real one.
	std::vector<std::size_t> sizes = {7, 200, 1000, 4093, TEXT_BLOCK_SIZE};
	std::vector<std::string> wrong;
	for (const Table &table : tables) {
		char path[] = "/tmp/table_seams_test.XXXXXX";
		int fd = mkstemp(path);
		ASSERT_GE(fd, 0);
		std::string parameters = table.parameters;
		ASSERT_EQ(write(fd, parameters.data(), parameters.size()), static_cast<ssize_t>(parameters.size()));
		close(fd);
		std::string input;
		for (std::size_t shift = 0; input.size() < 3 * TEXT_BLOCK_SIZE / 2 || shift < 64; shift++)
			input += std::string(shift % 64, 's') + "," + lines[shift % 10] + "\r\n";
		std::string expected = expected_page(table.columns, input);
		for (std::size_t read_size : sizes) {
			for (std::size_t capacity : sizes) {
				if (read_size > TEXT_BLOCK_SIZE || capacity > TEXT_BLOCK_SIZE)
					continue;
				RunResult r = run_on_streams(run_gridcast, {"gridcast", path}, input, read_size, capacity);
				if (r.status != 0 || !r.err.empty() || r.out != expected)
					wrong.push_back(std::string(table.parameters) + " reads " + std::to_string(read_size) +
							" block " + std::to_string(capacity));
			}
		}
		unlink(path);
	}
	EXPECT_EQ(wrong, std::vector<std::string>{});
}

} // namespace
