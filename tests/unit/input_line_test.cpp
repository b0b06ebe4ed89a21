// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "common/input_line.h"
#include "line_fixture.h"

using namespace std::string_literals;

namespace {

// One reader and one line serve all the tests. Each test opens the reader on its own descriptor
// before it reads, so nothing left over from an earlier test is taken for input.
TextReader in;
InputLine line;

// Reads every line of `bytes`, joining the pieces of a long line, and
// returns them with the number of pieces each came in.
std::vector<std::string> read_lines(const std::string &bytes, std::vector<int> *pieces = nullptr)
{
	// The caller of fd_reading owns the descriptor, so it is closed here once the reader is done
	// with it.
	int fd = fd_reading(bytes);
	open_text_reader(&in, fd);
	std::vector<std::string> lines;
	while (read_input_line(&in, &line)) {
		std::string text = bytes_of(line.text, line.length);
		int count = 1;
		// A line continues only when its piece is full, and a continuation must bring at least one
		// byte. Keeping 0 bytes makes each piece hold new text alone, so plain appending rebuilds
		// the line without repeats.
		while (line.continues) {
			EXPECT_EQ(line.length, INPUT_LINE_MAX);
			read_line_piece(&in, &line, 0);
			EXPECT_GT(line.length, 0u);
			text += bytes_of(line.text, line.length);
			count++;
		}
		EXPECT_EQ(line.text[line.length], '\0');
		lines.push_back(text);
		if (pieces)
			pieces->push_back(count);
	}
	close(fd);
	return lines;
}

using Lines = std::vector<std::string>;

TEST(InputLine, TextStreamConventions)
{
	// The rows also part an empty line from no line: "\n" gives one empty line, while "\r" and a
	// CR after the last line feed give none.
	const struct {
		std::string bytes;
		Lines lines;
	} cases[] = {
	    {"", {}},
	    {"\n", {""}},
	    {"a\nb\n", {"a", "b"}},
	    {"a\nb", {"a", "b"}},		// a last line without a line feed
	    {"a\r\nb\r\n", {"a", "b"}},
	    {"a\rb\r\r\n\r", {"ab"}},		// every CR goes, a lone one too
	    {"\r", {}},
	    {"a\nb\x1a" "c\nd\n", {"a", "b"}},	// Ctrl-Z ends the data
	    {"\x1a" "a\n", {}},
	    {"ab\0cd\nef\n"s, {"ab", "ef"}},	// NUL ends a line's text
	    {"\0\n"s, {""}},
	    {"ab\0cd"s, {"ab"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes);
		EXPECT_EQ(read_lines(c.bytes), c.lines);
	}
}

TEST(InputLine, LongLinesComeInPiecesAndJoinUp)
{
	// The counts pin down when a further piece is due. A full line followed by a line feed, by CRs
	// or by a NUL stays one piece, as nothing of its text is left; one more "y" makes it two.
	const std::string full(INPUT_LINE_MAX, 'x');
	const struct {
		std::string bytes;
		Lines lines;
		std::vector<int> pieces;
	} cases[] = {
	    {full + "\nb\n", {full, "b"}, {1, 1}},
	    {full, {full}, {1}},
	    {full + "y\nb\n", {full + "y", "b"}, {2, 1}},
	    {full + "\0zz\nb\n"s, {full, "b"}, {1, 1}},
	    {full + "\r\r\ny", {full, "y"}, {1, 1}},
	    {full + full + full + "\n", {full + full + full}, {3}},
	    {full + "ab" + "\0z"s + "\n", {full + "ab"}, {2}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes.size());
		// read_lines appends its counts, so each case needs an empty vector.
		std::vector<int> pieces;
		EXPECT_EQ(read_lines(c.bytes, &pieces), c.lines);
		EXPECT_EQ(pieces, c.pieces);
	}
}

TEST(InputLine, BlocksOfCarriageReturnsAndLinesAcrossBlocks)
{
	// Three blocks of CRs leave no text at all, yet the reader must go on to the "a" behind them
	// and not take an emptied block for the end of input.
	std::string many_crs(3 * TEXT_BLOCK_SIZE, '\r');
	EXPECT_EQ(read_lines(many_crs + "a\n"), Lines{"a"});

	std::string lines;
	Lines expected;
	for (int i = 0; lines.size() < 2 * TEXT_BLOCK_SIZE; i++) {
		// The number makes a lost or repeated line visible, and the changing length, such as "98-"
		// for 98, moves the line ends about relative to the block edges.
		expected.push_back(std::to_string(i) + std::string(i % 97, '-'));
		lines += expected.back() + "\r\n";
	}
	EXPECT_EQ(read_lines(lines), expected);
}

TEST(InputLine, KeptBytesStandInFrontOfTheNextPiece)
{
	int fd = fd_reading(std::string(INPUT_LINE_MAX, 'x') + "yz\n");
	open_text_reader(&in, fd);
	ASSERT_TRUE(read_input_line(&in, &line));
	ASSERT_TRUE(line.continues);
	// The last byte is changed in the line itself, so the "k" in "kyz" proves that the kept byte
	// comes from there and not from the input again.
	line.text[line.length - 1] = 'k';
	read_line_piece(&in, &line, 1);
	EXPECT_EQ(bytes_of(line.text, line.length), "kyz");
	EXPECT_FALSE(line.continues);
	close(fd);
}

TEST(InputLine, SkippingTheRestOfALongLine)
{
	// After the first piece two more full ones and the line feed remain, and the skip must pass
	// all of them for the next read to start at "next".
	int fd = fd_reading(std::string(3 * INPUT_LINE_MAX, 'x') + "\nnext\n");
	open_text_reader(&in, fd);
	ASSERT_TRUE(read_input_line(&in, &line));
	skip_rest_of_line(&in, &line);
	ASSERT_TRUE(read_input_line(&in, &line));
	EXPECT_EQ(bytes_of(line.text, line.length), "next");
	close(fd);
}

} // namespace
