// SPDX-License-Identifier: MIT

#include "common/text_stream.h"

#include "common/platform.h"
#include "common/sjis_unicode.h"

RunStreams standard_streams()
{
	return {STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR, TEXT_BLOCK_SIZE, TEXT_BLOCK_SIZE, true};
}

void open_text_reader(TextReader *in, int fd)
{
	in->fd = fd;
	in->read_size = TEXT_BLOCK_SIZE;
	in->end = 0;
	in->at_end = false;
	in->failed = false;
	in->ahead_count = 0;
	in->kept = 0;
}

bool begins_with_utf8_mark(TextReader *in)
{
	while (in->ahead_count < sizeof in->ahead && !in->at_end) {
		long got = read_file(in->fd, in->ahead + in->ahead_count, sizeof in->ahead - in->ahead_count);
		if (got <= 0) {
			in->failed = got < 0;
			in->at_end = true;
			break;
		}
		in->ahead_count += static_cast<std::size_t>(got);
	}
	return in->ahead_count == 3 && in->ahead[0] == 0xEF && in->ahead[1] == 0xBB && in->ahead[2] == 0xBF;
}

namespace {

// The block's kept bytes and the n bytes behind them as its data, the new
// ones cut at the first Ctrl-Z, where the data ends, with the stop byte
// behind them; false where there are none.
bool take_block(TextReader *in, std::size_t kept, std::size_t n)
{
	const void *eof = std::memchr(in->block + kept, CTRL_Z, n);
	if (eof != nullptr) {
		n = static_cast<std::size_t>(static_cast<const unsigned char *>(eof) - (in->block + kept));
		in->at_end = true;
		in->ahead_count = 0;
	}
	in->end = kept + n;
	in->block[in->end] = STOP_BYTE;
	return in->end > 0;
}

// Hands out the bytes read ahead behind the kept ones, as many as fit.
bool take_bytes_ahead(TextReader *in, std::size_t kept)
{
	std::size_t room = TEXT_BLOCK_SIZE - kept;
	std::size_t n = in->ahead_count < room ? in->ahead_count : room;
	std::memcpy(in->block + kept, in->ahead, n);
	std::memmove(in->ahead, in->ahead + n, in->ahead_count - n);
	in->ahead_count -= n;
	return take_block(in, kept, n);
}

} // namespace

bool refill_text_reader(TextReader *in)
{
	std::size_t kept = in->kept;
	in->kept = 0;
	in->end = 0;
	if (in->ahead_count > 0)
		return take_bytes_ahead(in, kept);
	std::size_t room = TEXT_BLOCK_SIZE - kept;
	while (!in->at_end) {
		long got = read_file(in->fd, in->block + kept, in->read_size < room ? in->read_size : room);
		if (got < 0) {
			in->failed = true;
			in->at_end = true;
			break;
		}
		if (got == 0) {
			in->at_end = true;
			break;
		}
		if (take_block(in, kept, static_cast<std::size_t>(got)))
			return true;
	}
	return take_block(in, kept, 0);
}

void keep_text_tail(TextReader *in, std::size_t from)
{
	in->kept = in->end - from;
	std::memmove(in->block, in->block + from, in->kept);
}

void open_text_writer(TextWriter *out, int fd)
{
	out->fd = fd;
	out->capacity = TEXT_BLOCK_SIZE;
	out->used = 0;
	out->failed = false;
	out->utf8 = nullptr;
	out->held = 0;
	out->staged = 0;
}

namespace {

// In UTF-8 the block goes out converted, through `converted`: a
// scanner's bytes that need nothing of it go in there straight from the
// input (write_as_utf8), so `staged` bytes may already wait there, in
// front of the block's; between two calls, fewer than the capacity.
unsigned char converted[TEXT_BLOCK_SIZE + utf8_halves_room(TEXT_BLOCK_SIZE + WRITE_SLACK)];

void write_staged(TextWriter *out)
{
	if (!out->failed && out->staged > 0 && !write_file(out->fd, converted, out->staged))
		out->failed = true;
	out->staged = 0;
}

// n bytes to UTF-8 behind those staged. A long text may come out in two
// pieces, which go out at once.
void stage(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	Utf8Piece second;
	out->staged += out->utf8->convert_halves(bytes, n, &out->held, converted + out->staged, &second);
	if (second.count > 0) {
		write_staged(out);
		if (!out->failed && !write_file(out->fd, second.bytes, second.count))
			out->failed = true;
	}
}

void stage_block(TextWriter *out)
{
	if (!out->failed && out->used > 0)
		stage(out, out->block, out->used);
	out->used = 0;
}

} // namespace

// Hands the block to the file. After a failed write the block is dropped,
// so that a full disk cannot make the writer loop or grow.
void flush_text_writer(TextWriter *out)
{
	if (out->utf8) {
		stage_block(out);
		write_staged(out);
	} else if (!out->failed && out->used > 0 && !write_file(out->fd, out->block, out->used)) {
		out->failed = true;
	}
	out->used = 0;
}

void write_as_utf8(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	stage_block(out);
	while (n > 0 && !out->failed) {
		if (out->staged >= out->capacity)
			write_staged(out);
		std::size_t take = n < TEXT_BLOCK_SIZE ? n : TEXT_BLOCK_SIZE;
		stage(out, bytes, take);
		bytes += take;
		n -= take;
	}
	if (out->staged >= out->capacity)
		write_staged(out);
}

void use_utf8_output(TextWriter *out, const Utf8Conversion *conversion)
{
	conversion->prepare();
	out->utf8 = conversion;
}

void end_text_writer(TextWriter *out)
{
	flush_text_writer(out);
	unsigned char last[4];
	std::size_t n = out->utf8 != nullptr ? finish_sjis_to_utf8(&out->held, last) : 0;
	if (n > 0 && !out->failed && !write_file(out->fd, last, n))
		out->failed = true;
}

// Copies bytes into the block, flushing it as it fills.
void write_bytes_through(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	while (n > 0) {
		if (out->used == out->capacity)
			flush_text_writer(out);
		std::size_t room = out->capacity - out->used;
		std::size_t take = n < room ? n : room;
		std::memcpy(out->block + out->used, bytes, take);
		out->used += take;
		bytes += take;
		n -= take;
	}
}

void fill_bytes_through(TextWriter *out, unsigned char b, std::size_t n)
{
	while (n > 0) {
		if (out->used == out->capacity)
			flush_text_writer(out);
		std::size_t room = out->capacity - out->used;
		std::size_t take = n < room ? n : room;
		std::memset(out->block + out->used, b, take);
		out->used += take;
		n -= take;
	}
}

void write_text(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	const unsigned char *end = bytes + n;
	while (bytes < end) {
		const unsigned char *lf = static_cast<const unsigned char *>(
		    std::memchr(bytes, LF, static_cast<std::size_t>(end - bytes)));
		if (lf == nullptr) {
			write_bytes(out, bytes, static_cast<std::size_t>(end - bytes));
			return;
		}
		write_bytes(out, bytes, static_cast<std::size_t>(lf - bytes));
		write_line_end(out);
		bytes = lf + 1;
	}
}
