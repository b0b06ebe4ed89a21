// SPDX-License-Identifier: MIT
// The text-stream layer: a reader hands out raw blocks cut at the first
// Ctrl-Z, in pieces of its read size; a writer sends each line feed of a
// text as CR LF and flushes as its block fills.

#include <gtest/gtest.h>

#include <string>

#include "common/text_stream.h"
#include "run_fixture.h"

namespace {

TextReader in;
TextWriter out;

std::string read_all(const std::string &bytes, std::size_t read_size)
{
	int fd = fd_reading(bytes);
	open_text_reader(&in, fd);
	in.read_size = read_size;
	std::string got;
	while (refill_text_reader(&in)) {
		EXPECT_LE(in.end, read_size);
		got += bytes_of(in.block, in.end);
	}
	close(fd);
	return got;
}

TEST(TextReader, RawBlocksEndAtTheFirstCtrlZ)
{
	const struct {
		std::string bytes;
		std::string read;
	} cases[] = {
	    {"", ""},
	    {"a\r\nb", "a\r\nb"},	// carriage returns are the scanners' to drop
	    {"ab\x1a" "cd", "ab"},
	    {"\x1a" "ab", ""},
	    {std::string(100, 'x') + "\x1a" + "y", std::string(100, 'x')},
	};
	for (const auto &c : cases) {
		for (std::size_t size : {std::size_t{1}, std::size_t{3}, TEXT_BLOCK_SIZE}) {
			SCOPED_TRACE(c.bytes + " in pieces of " + std::to_string(size));
			EXPECT_EQ(read_all(c.bytes, size), c.read);
		}
	}
}

// Reads the bytes through, keeping after each block its bytes behind the
// last line feed as the table scanner does (at most KEEP_LIMIT of them,
// none of a block that holds no line feed, none once the data has ended);
// returns what the blocks held, each kept stretch once.
std::string read_keeping(const std::string &bytes, std::size_t read_size, bool look_ahead)
{
	int fd = fd_reading(bytes);
	open_text_reader(&in, fd);
	in.read_size = read_size;
	if (look_ahead)
		read_ahead(&in, 3);
	std::string got, kept;
	while (refill_text_reader(&in)) {
		EXPECT_LE(in.end, TEXT_BLOCK_SIZE);
		std::string block = bytes_of(in.block, in.end);
		EXPECT_EQ(block.substr(0, kept.size()), kept) << "a block begins with the bytes kept";
		EXPECT_EQ(in.block[in.end], STOP_BYTE);
		got += block.substr(kept.size());
		std::size_t lf = block.rfind('\n');
		std::size_t from = lf == std::string::npos ? 0 : lf + 1;
		kept.clear();
		if (!in.at_end && from > 0 && in.end - from <= KEEP_LIMIT) {
			kept = block.substr(from);
			keep_text_tail(&in, from);
		}
	}
	close(fd);
	return got;
}

TEST(TextReader, KeptBytesBeginTheNextBlockAndAreHandedOutAtTheEnd)
{
	std::string lines;
	for (int i = 0; lines.size() < 3 * TEXT_BLOCK_SIZE; i++)
		lines += std::string(static_cast<std::size_t>(i * 37 % 1500), 'a' + i % 26) + "\n";
	const struct {
		std::string bytes;
		std::string read;
	} cases[] = {
	    {"ab\ncd\nef", "ab\ncd\nef"},	// the last line, with no line feed, is kept and then handed out
	    {"ab\ncd\n", "ab\ncd\n"},
	    {"ab\ncd\x1a" "ef\ngh", "ab\ncd"},	// a Ctrl-Z right behind kept bytes
	    {"ab\ncd\x1a", "ab\ncd"},
	    {lines, lines},	// lines of up to 1500 bytes cut by the real block
	    {lines + "tail", lines + "tail"},
	    {lines.substr(0, TEXT_BLOCK_SIZE + 100) + "\x1a" + lines, lines.substr(0, TEXT_BLOCK_SIZE + 100)},
	};
	for (const auto &c : cases) {
		for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{4096}, TEXT_BLOCK_SIZE}) {
			for (bool look_ahead : {false, true}) {
				SCOPED_TRACE(c.bytes.substr(0, 20) + " in pieces of " + std::to_string(size) +
					     (look_ahead ? ", its first bytes read ahead" : ""));
				EXPECT_EQ(read_keeping(c.bytes, size, look_ahead), c.read);
			}
		}
	}
}

TEST(TextWriter, LineFeedsGoOutAsCrLfThroughAnyBlock)
{
	for (std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{5}, TEXT_BLOCK_SIZE}) {
		int fd = fd_writing();
		open_text_writer(&out, fd);
		out.capacity = capacity;
		write_literal(&out, "a\nbc\n\n");
		fill_bytes(&out, '#', 7);
		write_line_end(&out);
		flush_text_writer(&out);
		EXPECT_FALSE(out.failed);
		EXPECT_EQ(contents_of(fd), "a\r\nbc\r\n\r\n#######\r\n") << capacity;
		close(fd);
	}
}

} // namespace
