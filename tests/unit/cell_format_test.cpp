// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gridcast/cell_format.h"
#include "line_fixture.h"

namespace {

FieldText field;
NumericField numeric;
NumberText number;

std::string rest_of_line(const LineCursor &cursor)
{
	return bytes_of(cursor.bytes + cursor.pos, cursor.length - cursor.pos);
}

// A cursor over the whole of `text`, which must outlive it.
LineCursor cursor_on(const std::string &text)
{
	LineCursor cursor;
	start_cursor_on_bytes(&cursor, reinterpret_cast<const unsigned char *>(text.data()), text.size());
	return cursor;
}
LineCursor cursor_on(std::string &&) = delete;

// The cell a fit writes, checked to end at its width.
template <typename Source>
std::string fitted(void (*fit)(const Source *, int, unsigned char *), const Source *source, int width)
{
	static unsigned char cell[MAX_WIDTH + 1];
	std::memset(cell, 0xEE, sizeof cell);
	fit(source, width, cell);
	EXPECT_EQ(cell[width], 0xEE);
	return bytes_of(cell, static_cast<std::size_t>(width));
}

struct CharacterCase {
	std::string line;
	int width;
	std::string cell;
	std::string rest;	// what the cursor has left of the line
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
	    // A whole character that ends at the cut stays whole, whatever its
	    // second byte; only a cut inside one leaves a blank.
	    {"\x96\x7B\x93\xFA", 4, "\x96\x7B\x93\xFA", ""},
	    {"\x96\x7B\x93\xFA\x82\xA0", 4, "\x96\x7B\x93\xFA", ""},
	    {"12\x8C\x8E" "20\x93\xFA", 8, "12\x8C\x8E" "20\x93\xFA", ""},
	    {"12\x8C\x8E" "20\x93\xFA", 7, "12\x8C\x8E" "20 ", ""},
	    {"\x88\x81\x88\x81", 2, "\x88\x81", ""},
	    {"\x88\x81\x88\x81", 3, "\x88\x81 ", ""},
	    {"a\x93\xFA", 2, "a ", ""},
	    {"ab\x82\xA0" "c", 3, "ab ", ""},
	    {"\x93\xFA", 1, " ", ""},
	    // The second byte of a double-byte character is never a comma or quote.
	    {"\x81,x,y", 4, "\x81,x ", "y"},
	    {"\x81\"x", 4, "\x81\"x ", ""},
	    // A lone lead byte at the end of the line stays in the field.
	    {"ab\x82", 4, "ab\x82 ", ""},
	    {"ab\x82", 3, "ab ", ""},
	    {"ab\x93", 5, "ab\x93  ", ""},
	};
	for (const CharacterCase &c : cases) {
		SCOPED_TRACE(c.line);
		LineCursor cursor = cursor_on(c.line);
		scan_character_field(&cursor, &field);
		EXPECT_EQ(fitted(fit_character_cell, &field, c.width), c.cell);
		EXPECT_EQ(rest_of_line(cursor), c.rest);
	}
}

TEST(CharacterCell, CursorAtEndGivesEmptyFieldsAfterwards)
{
	const std::string text = "a,b";
	LineCursor cursor = cursor_on(text);
	const char *expected[] = {"a", "b", "", ""};
	for (const char *text : expected) {
		scan_character_field(&cursor, &field);
		EXPECT_EQ(bytes_of(field.bytes, field.length), text);
	}
}

struct NumericCase {
	std::string field;
	std::size_t integer_count;
	std::string number;
	std::string cell;	// at width 10
};

TEST(NumericCell, ScanGroupAndFitAtWidthTen)
{
	const NumericCase cases[] = {
	    {"1", 1, " 1", "         1"},
	    {"12", 2, " 12", "        12"},
	    {"123", 3, " 123", "       123"},
	    {"1234", 4, " 1,234", "     1,234"},
	    {"12345", 5, " 12,345", "    12,345"},
	    {"123456", 6, " 123,456", "   123,456"},
	    {"1234567", 7, " 1,234,567", " 1,234,567"},
	    {"12345678", 8, " 12,345,678", "##########"},
	    {"-1234.5", 4, "-1,234.5", "  -1,234.5"},
	    {"1234.5678", 4, " 1,234.5678", "##########"},
	    {"1e5", 3, " 1e5", "       1e5"},
	    {"12345e2", 7, " 12345e2", "   12345e2"},
	    {"-1", 1, "-1", "        -1"},
	    {"", 0, " ", "          "},
	    {"-", 0, "-", "         -"},
	    {"--5", 1, "-5", "        -5"},
	    {".-5", 0, "-.5", "       -.5"},
	    {"1-2", 2, " 1-2", "       1-2"},
	    {"12-34", 4, " 1,2-34", "    1,2-34"},
	    {"+1234", 5, " +1,234", "    +1,234"},
	    {"0001234", 7, " 0,001,234", " 0,001,234"},
	    {"1.234.5", 1, " 1.234.5", "   1.234.5"},
	    {"\"1234\"", 6, " \"12,34\"", "   \"12,34\""},
	    {"12 345", 6, " 12 ,345", "   12 ,345"},
	    // A double-byte character is one place; its second byte is no
	    // exponent letter and no comma, and no comma goes inside it.
	    {"\x83\x45", 1, " \x83\x45", "        \x83\x45"},
	    {"\x90\xBF\x8B\x81\x8A\x7A", 3, " \x90\xBF\x8B\x81\x8A\x7A", "    \x90\xBF\x8B\x81\x8A\x7A"},
	    {"\x82\x50\x82\x51\x82\x52\x82\x53", 4, " \x82\x50,\x82\x51\x82\x52\x82\x53",
	     " \x82\x50,\x82\x51\x82\x52\x82\x53"},
	    {"\x83\x45" "1234", 5, " \x83\x45" "1,234", "   \x83\x45" "1,234"},
	    {"-\x93\xFA-12", 3, "-\x93\xFA-12", "    -\x93\xFA-12"},
	    {"1234\x93", 5, " 12,34\x93", "    12,34\x93"},	// a lone lead byte is one place
	    {"\x93,5", 2, " \x93,5", "       \x93,5"},	// 2C after a lead byte is its second byte
	};
	for (const NumericCase &c : cases) {
		SCOPED_TRACE(c.field);
		LineCursor cursor = cursor_on(c.field);
		scan_numeric_field(&cursor, &numeric);
		EXPECT_EQ(numeric.integer_count, c.integer_count);
		group_thousands(&numeric, &number);
		EXPECT_EQ(bytes_of(number.bytes, number.length), c.number);
		EXPECT_EQ(fitted(fit_numeric_cell, &number, 10), c.cell);
	}
}

TEST(NumericCell, WidthDecidesBetweenNumberAndFill)
{
	const struct {
		std::string field;
		int width;
		const char *cell;
	} cases[] = {
	    {"1234", 4, "####"}, {"1234", 5, "#####"}, {"1234", 6, " 1,234"}, {"1234", 7, "  1,234"},
	    {"123", 3, "###"},	 {"123", 4, " 123"},   {"", 1, " "},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.field + " at " + std::to_string(c.width));
		LineCursor cursor = cursor_on(c.field);
		scan_numeric_field(&cursor, &numeric);
		group_thousands(&numeric, &number);
		EXPECT_EQ(fitted(fit_numeric_cell, &number, c.width), c.cell);
	}
}

TEST(NumericCell, CommaAlwaysEndsTheFieldEvenInQuotes)
{
	const struct {
		std::string line;
		const char *number;
		const char *rest;
	} cases[] = {
	    {"1,234", " 1", "234"},
	    {"\"1,234\",5", " \"1", "234\",5"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		LineCursor cursor = cursor_on(c.line);
		scan_numeric_field(&cursor, &numeric);
		group_thousands(&numeric, &number);
		EXPECT_EQ(bytes_of(number.bytes, number.length), c.number);
		EXPECT_EQ(rest_of_line(cursor), c.rest);
	}
}

// Fields and widths past 255 bytes follow the same rules.
TEST(WideCells, LongFieldsFitWideColumns)
{
	std::string digits(300, '7');
	LineCursor cursor = cursor_on(digits);
	scan_numeric_field(&cursor, &numeric);
	group_thousands(&numeric, &number);
	ASSERT_EQ(number.length, 1u + 300 + 99);
	std::string grouped = " ";
	for (int group = 0; group < 99; group++)
		grouped += "777,";
	grouped += "777";
	EXPECT_EQ(fitted(fit_numeric_cell, &number, 400), grouped);
	EXPECT_EQ(fitted(fit_numeric_cell, &number, 399), std::string(399, '#'));

	std::string text = std::string(299, 'x') + "\x93\xFA";
	cursor = cursor_on(text);
	scan_character_field(&cursor, &field);
	EXPECT_EQ(fitted(fit_character_cell, &field, 300), std::string(299, 'x') + " ");
	EXPECT_EQ(fitted(fit_character_cell, &field, MAX_WIDTH), text + std::string(MAX_WIDTH - 301, ' '));
}

} // namespace
