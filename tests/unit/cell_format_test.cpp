// SPDX-License-Identifier: MIT
// The cell rules, judged by what whole runs write: each case goes through
// the real scanner at every block size in block_sizes(), so that a field
// met at any block edge comes out as it does whole.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gridcast/run.h"
#include "run_fixture.h"

namespace {

struct Column {
	char letter;
	std::size_t width;
};

// The cells of the first row that gridcast makes of `line` with these
// columns, the same at every block size.
std::vector<std::string> cells_of(const std::vector<Column> &columns, const std::string &line)
{
	char path[] = "/tmp/cell_format_test.XXXXXX";
	int fd = mkstemp(path);
	std::string parameters;
	for (const Column &c : columns)
		parameters += c.letter + std::to_string(c.width) + "\n";
	EXPECT_EQ(write(fd, parameters.data(), parameters.size()), static_cast<ssize_t>(parameters.size()));
	close(fd);

	// A second line behind the first, so that the fast stretches, which
	// want bytes to spare in the block, are taken too.
	std::string input = line + "\n" + std::string(80, 'z') + "\n";
	std::string first;
	for (std::size_t block : block_sizes()) {
		RunResult r = run_on(run_gridcast, {"gridcast", path}, input, block);
		EXPECT_EQ(r.status, 0);
		if (first.empty())
			first = r.out;
		EXPECT_EQ(r.out, first) << "at blocks of " << block;
	}
	unlink(path);

	std::vector<std::string> cells;
	std::size_t at = first.find("<tr bgcolor=\"#CCFFFF\">") + 22;
	for (const Column &c : columns) {
		std::string tag = c.letter == 'N' ? "<td nowrap align=\"right\">" : "<td nowrap>";
		EXPECT_EQ(first.compare(at, tag.size(), tag), 0);
		at += tag.size();
		cells.push_back(first.substr(at, c.width));
		at += c.width;
		EXPECT_EQ(first.compare(at, 5, "</td>"), 0);
		at += 5;
	}
	EXPECT_EQ(first.compare(at, 7, "</tr>\r\n"), 0);
	return cells;
}

std::string padded(const std::string &text, std::size_t width)
{
	return text + std::string(width - text.size(), ' ');
}

struct CharacterCase {
	std::string line;
	std::size_t width;
	std::string cell;
	std::string rest;	// what the next column takes of the line
};

TEST(CharacterCell, ScanAndFit)
{
	const CharacterCase cases[] = {
	    {"abc", 5, "abc  ", ""},
	    {"abcde", 5, "abcde", ""},
	    {"abcdefg,x", 5, "abcde", "x"},
	    {"\"a,b\",c", 5, "a,b  ", "c"},
	    {"\"a\"\"b\"", 5, "ab   ", ""},
	    {"a\"b", 5, "ab   ", ""},
	    {"\"abc,def", 9, "abc,def  ", ""},
	    {" x ,y", 4, " x  ", "y"},
	    {"", 3, "   ", ""},
	    {",", 3, "   ", ""},
	    {"\x93\xFA\x96\x7B", 4, "\x93\xFA\x96\x7B", ""},
	    {"\x93\xFA\x96\x7B", 3, "\x93\xFA ", ""},
	    {"a\x93\xFA", 2, "a ", ""},
	    {"ab\x82\xA0" "c", 3, "ab ", ""},
	    {"\x93\xFA", 1, " ", ""},
	    // A whole character that ends at the cut stays whole, whatever its
	    // second byte; only a cut inside one leaves a blank.
	    {"\x96\x7B\x93\xFA", 4, "\x96\x7B\x93\xFA", ""},
	    {"\x96\x7B\x93\xFA\x82\xA0", 4, "\x96\x7B\x93\xFA", ""},
	    {"12\x8C\x8E" "20\x93\xFA", 8, "12\x8C\x8E" "20\x93\xFA", ""},
	    {"12\x8C\x8E" "20\x93\xFA", 7, "12\x8C\x8E" "20 ", ""},
	    {"\x88\x81\x88\x81", 2, "\x88\x81", ""},
	    {"\x88\x81\x88\x81", 3, "\x88\x81 ", ""},
	    // The second byte of a double-byte character is never a comma or quote.
	    {"\x81,x,y", 4, "\x81,x ", "y"},
	    {"\x81\"x", 4, "\x81\"x ", ""},
	    // A lone lead byte at the end of the line stays in the field, and is
	    // half a character where the cut falls on it.
	    {"ab\x82", 4, "ab\x82 ", ""},
	    {"ab\x82", 3, "ab ", ""},
	    {"ab\x93", 5, "ab\x93  ", ""},
	    // Carriage returns go wherever they stand, inside a character too.
	    {"a\r\x82\r\xA0\rb,\rc", 5, "a\x82\xA0" "b ", "c"},
	};
	for (const CharacterCase &c : cases) {
		SCOPED_TRACE(c.line);
		std::vector<std::string> cells = cells_of({{'C', c.width}, {'C', 12}}, c.line);
		EXPECT_EQ(cells[0], c.cell);
		EXPECT_EQ(cells[1], padded(c.rest, 12));
	}
}

// Each kind of field hands over to the next kind, whichever way the first
// was taken: plain ASCII, or with a quote or a double-byte character.
TEST(Cells, EveryKindFollowsEveryKind)
{
	const std::vector<Column> columns = {{'C', 4}, {'N', 6}, {'C', 4}, {'C', 3}, {'N', 3}};
	EXPECT_EQ(cells_of(columns, "ab,1234,cd,ef,12"),
		  (std::vector<std::string>{"ab  ", " 1,234", "cd  ", "ef ", " 12"}));
	EXPECT_EQ(cells_of(columns, "\"a\",1234,\x82\xA0x,\"e\",12"),
		  (std::vector<std::string>{"a   ", " 1,234", "\x82\xA0x ", "e  ", " 12"}));
	EXPECT_EQ(cells_of(columns, "abcdefgh,-5,\x82\xA0\x82\xA0\x82\xA0,abcd,1234"),
		  (std::vector<std::string>{"abcd", "    -5", "\x82\xA0\x82\xA0", "abc", "###"}));
}

TEST(CharacterCell, AShortLineGivesEmptyFieldsAfterwards)
{
	EXPECT_EQ(cells_of({{'C', 2}, {'C', 2}, {'N', 2}, {'C', 2}}, "a,b"),
		  (std::vector<std::string>{"a ", "b ", "  ", "  "}));
}

struct NumericCase {
	std::string field;
	std::string number;	// the number text: its sign position and grouping
	std::string cell;	// at width 10
};

TEST(NumericCell, ScanGroupAndFit)
{
	const NumericCase cases[] = {
	    {"1", " 1", "         1"},
	    {"12", " 12", "        12"},
	    {"123", " 123", "       123"},
	    {"1234", " 1,234", "     1,234"},
	    {"12345", " 12,345", "    12,345"},
	    {"123456", " 123,456", "   123,456"},
	    {"1234567", " 1,234,567", " 1,234,567"},
	    {"12345678", " 12,345,678", "##########"},
	    {"-1234.5", "-1,234.5", "  -1,234.5"},
	    {"1234.5678", " 1,234.5678", "##########"},
	    {"1e5", " 1e5", "       1e5"},
	    {"12345e2", " 12345e2", "   12345e2"},
	    {"-1", "-1", "        -1"},
	    {"", " ", "          "},
	    {"-", "-", "         -"},
	    {"--5", "-5", "        -5"},
	    {".-5", "-.5", "       -.5"},
	    {"1-2", " 1-2", "       1-2"},
	    {"12-34", " 1,2-34", "    1,2-34"},
	    {"+1234", " +1,234", "    +1,234"},
	    {"0001234", " 0,001,234", " 0,001,234"},
	    {"1.234.5", " 1.234.5", "   1.234.5"},
	    {"\"1234\"", " \"12,34\"", "   \"12,34\""},
	    {"12 345", " 12 ,345", "   12 ,345"},
	    // A double-byte character is one place; its second byte is no
	    // exponent letter and no comma, and no comma goes inside it.
	    {"\x83\x45", " \x83\x45", "        \x83\x45"},
	    {"\x90\xBF\x8B\x81\x8A\x7A", " \x90\xBF\x8B\x81\x8A\x7A", "    \x90\xBF\x8B\x81\x8A\x7A"},
	    {"\x82\x50\x82\x51\x82\x52\x82\x53", " \x82\x50,\x82\x51\x82\x52\x82\x53",
	     " \x82\x50,\x82\x51\x82\x52\x82\x53"},
	    {"\x83\x45" "1234", " \x83\x45" "1,234", "   \x83\x45" "1,234"},
	    {"-\x93\xFA-12", "-\x93\xFA-12", "    -\x93\xFA-12"},
	    {"1234\x93", " 12,34\x93", "    12,34\x93"},	// a lone lead byte is one place
	    {"\x93,5", " \x93,5", "       \x93,5"},	// 2C after a lead byte is its second byte
	    {"1\r2\r3\r4", " 1,234", "     1,234"},
	};
	for (const NumericCase &c : cases) {
		SCOPED_TRACE(c.field);
		std::size_t n = c.number.size();
		EXPECT_EQ(cells_of({{'N', 10}}, c.field)[0], c.cell);
		EXPECT_EQ(cells_of({{'N', n}}, c.field)[0], c.number);	// it fits exactly
		if (n > 1) {
			EXPECT_EQ(cells_of({{'N', n - 1}}, c.field)[0], std::string(n - 1, '#'));
		}
	}
}

TEST(NumericCell, WidthDecidesBetweenNumberAndFill)
{
	const struct {
		std::string field;
		std::size_t width;
		const char *cell;
	} cases[] = {
	    {"1234", 4, "####"}, {"1234", 5, "#####"}, {"1234", 6, " 1,234"}, {"1234", 7, "  1,234"},
	    {"123", 3, "###"},	 {"123", 4, " 123"},   {"", 1, " "},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.field + " at " + std::to_string(c.width));
		EXPECT_EQ(cells_of({{'N', c.width}}, c.field)[0], c.cell);
	}
}

TEST(NumericCell, CommaAlwaysEndsTheFieldEvenInQuotes)
{
	EXPECT_EQ(cells_of({{'N', 4}, {'C', 8}}, "1,234"), (std::vector<std::string>{"   1", "234     "}));
	EXPECT_EQ(cells_of({{'N', 4}, {'C', 8}}, "\"1,234\",5"), (std::vector<std::string>{"  \"1", "234,5   "}));
}

// Fields and widths past 255 bytes follow the same rules.
TEST(WideCells, LongFieldsFitWideColumns)
{
	std::string grouped = " ";
	for (int group = 0; group < 99; group++)
		grouped += "777,";
	grouped += "777";
	std::string digits(300, '7');
	EXPECT_EQ(cells_of({{'N', 400}}, digits)[0], grouped);
	EXPECT_EQ(cells_of({{'N', 399}}, digits)[0], std::string(399, '#'));

	std::string text = std::string(299, 'x') + "\x93\xFA";
	EXPECT_EQ(cells_of({{'C', 300}}, text)[0], std::string(299, 'x') + " ");
	EXPECT_EQ(cells_of({{'C', 32767}}, text)[0], text + std::string(32767 - 301, ' '));
}

} // namespace
