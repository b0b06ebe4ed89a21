// SPDX-License-Identifier: MIT
// DOS text streams over plain file descriptors, read and written in large
// blocks. A reader hands out each block as it came, cut at the first
// Ctrl-Z; the scanners that walk it drop carriage returns as they go, so no
// byte is moved to take one out. A writer sends every line feed of a text
// as CR LF and leaves every other byte alone.

#ifndef COMMON_TEXT_STREAM_H
#define COMMON_TEXT_STREAM_H

#include <cstddef>
#include <cstring>

#include "common/byte_search.h"

// The read and write block, set at build time (SJISCAST_BLOCK_SIZE). Tests
// build with blocks of a few bytes, so that every state of the scanners
// meets a block edge.
#ifndef SJISCAST_BLOCK_SIZE
#define SJISCAST_BLOCK_SIZE 65536
#endif
constexpr std::size_t TEXT_BLOCK_SIZE = SJISCAST_BLOCK_SIZE;
static_assert(TEXT_BLOCK_SIZE >= 1, "a block holds at least one byte");

// A reader's block has READ_SLACK readable bytes behind the bytes it
// holds, and the first of them is a stop byte, NUL. So a wide step may
// load a whole STEP of bytes from any place up to the end, and a search
// that looks for NUL anyway, as every scan does since NUL ends a line's
// text, stops at the end without a test of its own; what it finds there
// is the end when it stands at `end`. pagecast's line steps read the 64
// bytes from a place up to the end, and the byte behind them.
constexpr std::size_t READ_SLACK = 4 * STEP;
constexpr unsigned char STOP_BYTE = 0;

// A writer's block has WRITE_SLACK bytes past its capacity. A wide step
// starts with the block below its capacity, flushing first when it is
// not, and writes at most WRITE_SLACK bytes, so no step ever flushes
// inside itself. The other writes fill the block up to its capacity.
constexpr std::size_t WRITE_SLACK = 4 * STEP;

constexpr unsigned char CTRL_Z = 0x1A;
constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

// In UTF-8 a block may hold up to SEQUENCE_SLACK bytes past
// TEXT_BLOCK_SIZE, so that it ends on a character's end however small the
// block.
constexpr std::size_t SEQUENCE_SLACK = 3;

// How many of the input's first bytes may be read ahead before the first
// block, to tell its encoding (input_encoding.h).
constexpr std::size_t LOOK_AHEAD = 65536;

// The form's check of UTF-8: the length of the longest prefix of whole,
// valid sequences (utf8_input.h).
typedef std::size_t (*Utf8Check)(const unsigned char *p, std::size_t n);

struct TextReader {
	int fd;
	unsigned char block[TEXT_BLOCK_SIZE + SEQUENCE_SLACK + READ_SLACK];
	std::size_t read_size;	// bytes asked for at a time, at most TEXT_BLOCK_SIZE
	std::size_t end;	// bytes in block; block[end] is the stop byte
	bool at_end;		// nothing more will be read from fd
	bool failed;		// the data ended in a read error
	// Bytes taken from the input, cut at a Ctrl-Z, that the next blocks
	// begin with: the first bytes, read ahead, and in UTF-8 what a repair
	// left for the next block.
	unsigned char pending[LOOK_AHEAD + TEXT_BLOCK_SIZE + SEQUENCE_SLACK];
	std::size_t pending_start;
	std::size_t pending_count;
	std::size_t kept;	// bytes at the block's start, left from the last block, that the next begins with
	// UTF-8 input: each block is whole, valid characters, every ill-formed
	// sequence made U+FFFD as a browser decodes it.
	Utf8Check utf8;		// the form's check, or null for Shift-JIS
	std::size_t replaced;	// U+FFFD made
	std::size_t lines;	// line feeds handed out before the first of them
	std::size_t first_replaced_line;	// the line that held the first, counted from 1, or 0
};

struct Utf8Conversion;

// With `utf8` (-u) the writer takes Shift-JIS as every scanner writes it
// and hands the file each block converted to UTF-8, as a browser decodes
// a Shift_JIS page (sjis_unicode.h), by the conversion of the run's form;
// a lead byte at a block's end waits for its second byte, so no character
// is split between two writes.
struct TextWriter {
	int fd;
	unsigned char block[TEXT_BLOCK_SIZE + WRITE_SLACK];
	std::size_t capacity;	// bytes of block that the writes fill before a flush, at most TEXT_BLOCK_SIZE
	std::size_t used;	// at most capacity between writes
	bool failed;		// a write failed; later output is dropped
	const Utf8Conversion *utf8;	// the file gets UTF-8 by this conversion, or null
	unsigned char held;	// utf8: a lead byte at the last block's end, or 0
	std::size_t staged;	// utf8: converted bytes waiting to go out in front of the block's
};

struct RunStreams {
	int in_fd;
	int out_fd;
	int err_fd;
	std::size_t read_size;		// 1 to TEXT_BLOCK_SIZE
	std::size_t write_capacity;	// 1 to TEXT_BLOCK_SIZE
	bool close_out;			// out_fd is the process's own, closed at the run's end
};

RunStreams standard_streams();

// read_size and capacity start as the whole block.
void open_text_reader(TextReader *in, int fd);
// Reads the next block, raw but for the cut at a Ctrl-Z, with its stop
// byte behind it. Returns false when the data has ended: at the end of the
// file, a Ctrl-Z or a read error.
bool refill_text_reader(TextReader *in);
// Reads ahead until n bytes (at most LOOK_AHEAD) of the input wait in
// front of the first block, or the input has ended; returns how many wait
// there, from pending_bytes on.
std::size_t read_ahead(TextReader *in, std::size_t n);
inline const unsigned char *pending_bytes(const TextReader *in)
{
	return in->pending + in->pending_start;
}
// Drops the first n bytes read ahead (a byte-order mark).
void drop_pending(TextReader *in, std::size_t n);
// Has the reader take the input as UTF-8 from its next block on, checked
// with the form's check.
void read_as_utf8(TextReader *in, Utf8Check check);

// Has the next block begin with the block's bytes from `from` on, in front
// of the bytes read next, so that a scanner may take a line cut by the
// block's end whole, from the next; what is read next goes into the room
// left behind them. There are at most half a block of them, and a block
// that begins with kept bytes is handed out even where nothing follows.
constexpr std::size_t KEEP_LIMIT = TEXT_BLOCK_SIZE / 2;
void keep_text_tail(TextReader *in, std::size_t from);

void open_text_writer(TextWriter *out, int fd);
// Has the writer hand the file UTF-8 (-u) by the given conversion.
void use_utf8_output(TextWriter *out, const Utf8Conversion *conversion);
void flush_text_writer(TextWriter *out);
// In UTF-8: writes n bytes of Shift-JIS behind the block's, converted
// straight from where they lie, for a scanner whose output is its input.
void write_as_utf8(TextWriter *out, const unsigned char *bytes, std::size_t n);
// Flushes the last block; in UTF-8, a lead byte left at the very end
// becomes U+FFFD.
void end_text_writer(TextWriter *out);
void write_bytes_through(TextWriter *out, const unsigned char *bytes, std::size_t n);
void fill_bytes_through(TextWriter *out, unsigned char b, std::size_t n);

// Room for a scanner that writes into the block itself: the place where
// the next byte goes, with at least n bytes below the capacity (flushing
// first when there are not) and WRITE_SLACK more past it. The scanner
// writes its bytes there and says where they end with commit_written; n
// is at most the capacity.
inline unsigned char *room_for(TextWriter *out, std::size_t n)
{
	if (n > out->capacity - out->used)
		flush_text_writer(out);
	return out->block + out->used;
}

// Where the block's capacity ends: a scanner that writes many pieces into
// its room checks each against this, and asks for new room when past it.
inline const unsigned char *room_end(const TextWriter *out)
{
	return out->block + out->capacity;
}

// The scanner's bytes end at `end`, which lies in the room that room_for
// gave, at most WRITE_SLACK past the capacity.
inline void commit_written(TextWriter *out, const unsigned char *end)
{
	out->used = static_cast<std::size_t>(end - out->block);
}

// Writes bytes that hold no line feed, so nothing needs converting: data
// and markup, kept to one copy into the block.
inline void write_bytes(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	if (n <= out->capacity - out->used) {
		std::memcpy(out->block + out->used, bytes, n);
		out->used += n;
	} else {
		write_bytes_through(out, bytes, n);
	}
}

inline void write_byte(TextWriter *out, unsigned char b)
{
	if (out->used == out->capacity)
		flush_text_writer(out);
	out->block[out->used++] = b;
}

// Writes n copies of the byte b.
inline void fill_bytes(TextWriter *out, unsigned char b, std::size_t n)
{
	if (n <= out->capacity - out->used) {
		std::memset(out->block + out->used, b, n);
		out->used += n;
	} else {
		fill_bytes_through(out, b, n);
	}
}

// Ends the line: a line feed, written as CR LF.
inline void write_line_end(TextWriter *out)
{
	static const unsigned char crlf[2] = {CR, LF};
	if constexpr (TEXT_BLOCK_SIZE >= sizeof crlf) {
		write_bytes(out, crlf, sizeof crlf);
	} else {
		write_byte(out, CR);
		write_byte(out, LF);
	}
}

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
