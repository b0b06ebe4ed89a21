// SPDX-License-Identifier: MIT

#ifndef COMMON_TEXT_STREAM_H
#define COMMON_TEXT_STREAM_H

#include <cstddef>
#include <cstring>

// DOS text streams over plain file descriptors, read and written in large
// blocks. Reading drops every carriage return and ends at the first Ctrl-Z;
// writing sends every line feed as CR LF and leaves every other byte alone.
// The same bytes thus come out whatever line ends the input had.

constexpr std::size_t TEXT_BLOCK_SIZE = 64 * 1024;

struct TextReader {
	int fd;
	unsigned char block[TEXT_BLOCK_SIZE];
	std::size_t pos;	// next byte to hand out
	std::size_t end;	// end of the bytes in block, CRs already removed
	std::size_t nul;	// the first NUL byte at or after pos, or end
	bool at_end;		// nothing more will be read from fd
	bool failed;		// the data ended in a read error
};

struct TextWriter {
	int fd;
	unsigned char block[TEXT_BLOCK_SIZE];
	std::size_t used;
	bool failed;		// a write failed; later output is dropped
};

void open_text_reader(TextReader *in, int fd);
bool refill_text_reader(TextReader *in);
void find_next_nul(TextReader *in);

void open_text_writer(TextWriter *out, int fd);
void flush_text_writer(TextWriter *out);
void write_bytes_through(TextWriter *out, const unsigned char *bytes, std::size_t n);

// Writes bytes that hold no line feed, so nothing needs converting: the
// common case of data and markup, kept to one copy into the block.
inline void write_bytes(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	if (n <= sizeof out->block - out->used) {
		std::memcpy(out->block + out->used, bytes, n);
		out->used += n;
	} else {
		write_bytes_through(out, bytes, n);
	}
}

// Makes room for n bytes (at most TEXT_BLOCK_SIZE) that hold no line feed
// and returns where they go; the caller writes all n there. Lets a cell be
// built in place instead of copied.
inline unsigned char *reserve_bytes(TextWriter *out, std::size_t n)
{
	if (n > sizeof out->block - out->used)
		flush_text_writer(out);
	unsigned char *at = out->block + out->used;
	out->used += n;
	return at;
}

// Ends the line: a line feed, written as CR LF.
void write_line_end(TextWriter *out);

// Writes any bytes, each line feed as CR LF.
void write_text(TextWriter *out, const unsigned char *bytes, std::size_t n);

// Writes a piece of markup of the program's own, which holds no line feed.
template <std::size_t N> inline void write_tag(TextWriter *out, const char (&tag)[N])
{
	write_bytes(out, reinterpret_cast<const unsigned char *>(tag), N - 1);
}

// Writes a text of the program's own, each line feed as CR LF.
template <std::size_t N> inline void write_literal(TextWriter *out, const char (&text)[N])
{
	write_text(out, reinterpret_cast<const unsigned char *>(text), N - 1);
}

#endif
