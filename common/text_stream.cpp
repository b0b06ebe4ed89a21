// SPDX-License-Identifier: MIT

#include "common/text_stream.h"

#include "common/platform.h"
#include "common/byte_search.h"
#include "common/sjis_unicode.h"
#include "common/utf8_input.h"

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
	in->pending_start = 0;
	in->pending_count = 0;
	in->kept = 0;
	in->utf8 = nullptr;
	in->replaced = 0;
	in->lines = 0;
	in->first_replaced_line = 0;
}

namespace {

// One read of up to n bytes of the file into `to`, cut at its first
// Ctrl-Z, behind which nothing more is read. Returns 0 where the data has
// ended: at the end of the file, a Ctrl-Z or a read error.
std::size_t read_from_file(TextReader *in, unsigned char *to, std::size_t n)
{
	while (!in->at_end) {
		long got = read_file(in->fd, to, in->read_size < n ? in->read_size : n);
		if (got <= 0) {
			in->failed = got < 0;
			in->at_end = true;
			break;
		}
		std::size_t k = static_cast<std::size_t>(got);
		const void *eof = std::memchr(to, CTRL_Z, k);
		if (eof != nullptr) {
			k = static_cast<std::size_t>(static_cast<const unsigned char *>(eof) - to);
			in->at_end = true;
		}
		if (k > 0)
			return k;
	}
	return 0;
}

// Up to n bytes of the input: those that wait first, else one read.
std::size_t take_input(TextReader *in, unsigned char *to, std::size_t n)
{
	if (in->pending_count == 0)
		return read_from_file(in, to, n);
	std::size_t k = in->pending_count < n ? in->pending_count : n;
	std::memcpy(to, pending_bytes(in), k);
	in->pending_start += k;
	in->pending_count -= k;
	return k;
}

// Puts n bytes back in front of those that wait.
void put_back(TextReader *in, const unsigned char *bytes, std::size_t n)
{
	if (in->pending_start < n) {
		std::memmove(in->pending + n, pending_bytes(in), in->pending_count);
		in->pending_start = n;
	}
	in->pending_start -= n;
	in->pending_count += n;
	std::memcpy(in->pending + in->pending_start, bytes, n);
}

// The bytes that wait end inside a sequence: its CRs go, as the repair
// drops them anyway, and more of the file comes behind it.
void read_more_behind_a_cut(TextReader *in)
{
	unsigned char *p = in->pending + in->pending_start;
	std::size_t left = 0;
	for (std::size_t i = 0; i < in->pending_count; i++)
		if (p[i] != CR)
			in->pending[left++] = p[i];
	in->pending_start = 0;
	in->pending_count = left + read_from_file(in, in->pending + left, UTF8_REPAIR_STEP);
}

// The line feeds among n bytes at p, a step at a time; the bytes behind
// them up to a step on must be readable, as a block's slack is.
std::size_t count_line_feeds(const unsigned char *p, std::size_t n)
{
	std::size_t lines = 0;
	for (; n >= STEP; p += STEP, n -= STEP)
		lines += static_cast<std::size_t>(__builtin_popcount(equal32(p, LF)));
	if (n > 0)
		lines += static_cast<std::size_t>(__builtin_popcount(equal32(p, LF) & ((1u << n) - 1)));
	return lines;
}

// Makes the block's bytes from `from` to `end` whole, valid characters and
// returns where they end now. Where the block ends inside a character, it
// is completed from the input behind it, or where there is no room for
// it, left for the next block; an ill-formed sequence becomes U+FFFD, as a
// browser decodes it, and a CR inside a sequence is dropped, as the text
// stream drops every CR. The block stays within TEXT_BLOCK_SIZE +
// SEQUENCE_SLACK bytes; what a repair has no room for waits in front of
// the next block. Until the first U+FFFD is made the repair goes a
// sequence at a time, to tell its line.
std::size_t settle_utf8(TextReader *in, std::size_t from, std::size_t end)
{
	const std::size_t valid = from + in->utf8(in->block + from, end - from);
	if (valid < end) {
		put_back(in, in->block + valid, end - valid);
		end = valid;
		const std::size_t limit = TEXT_BLOCK_SIZE + SEQUENCE_SLACK;
		while (in->pending_count > 0 && limit - end >= UTF8_REPAIR_STEP) {
			const bool noting = in->first_replaced_line == 0;
			const std::size_t before = in->replaced;
			std::size_t taken = 0;
			const std::size_t written =
			    repair_utf8(pending_bytes(in), in->pending_count, in->at_end, in->block + end,
					noting ? UTF8_REPAIR_STEP : limit - end, &taken, &in->replaced);
			if (noting && in->replaced > before)
				in->first_replaced_line = in->lines + count_line_feeds(in->block + from, end - from) + 1;
			end += written;
			in->pending_start += taken;
			in->pending_count -= taken;
			if (taken == 0)
				read_more_behind_a_cut(in);
		}
	}
	if (in->first_replaced_line == 0)
		in->lines += count_line_feeds(in->block + from, end - from);
	return end;
}

} // namespace

std::size_t read_ahead(TextReader *in, std::size_t n)
{
	n = n < LOOK_AHEAD ? n : LOOK_AHEAD;
	while (in->pending_count < n && !in->at_end) {
		if (in->pending_start > 0) {
			std::memmove(in->pending, pending_bytes(in), in->pending_count);
			in->pending_start = 0;
		}
		in->pending_count += read_from_file(in, in->pending + in->pending_count, n - in->pending_count);
	}
	return in->pending_count;
}

void drop_pending(TextReader *in, std::size_t n)
{
	in->pending_start += n;
	in->pending_count -= n;
}

void read_as_utf8(TextReader *in, Utf8Check check)
{
	in->utf8 = check;
}

bool refill_text_reader(TextReader *in)
{
	const std::size_t kept = in->kept;
	in->kept = 0;
	std::size_t end = kept;
	do {
		end += take_input(in, in->block + end, TEXT_BLOCK_SIZE - kept);
		if (in->utf8 != nullptr)
			end = settle_utf8(in, kept, end);
	} while (end == 0 && (in->pending_count > 0 || !in->at_end));
	in->end = end;
	in->block[end] = STOP_BYTE;
	return end > 0;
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
