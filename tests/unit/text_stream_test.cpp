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
