#ifndef COMMON_TEXT_STREAM_H
#define COMMON_TEXT_STREAM_H

#include <cstddef>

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

void open_text_writer(TextWriter *out, int fd);
void write_text(TextWriter *out, const unsigned char *bytes, std::size_t n);
void write_literal(TextWriter *out, const char *text);
void flush_text_writer(TextWriter *out);

#endif
