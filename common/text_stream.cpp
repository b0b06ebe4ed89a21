// SPDX-License-Identifier: MIT

#include "common/text_stream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr unsigned char CTRL_Z = 0x1A;
constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

// Removes every CR from bytes[0..n) in place and returns the new length.
std::size_t drop_carriage_returns(unsigned char *bytes, std::size_t n)
{
	unsigned char *cr = static_cast<unsigned char *>(std::memchr(bytes, CR, n));
	if (cr == nullptr)
		return n;
	unsigned char *to = cr;
	const unsigned char *from = cr + 1;
	const unsigned char *end = bytes + n;
	while (from < end) {
		const unsigned char *next = static_cast<const unsigned char *>(
		    std::memchr(from, CR, static_cast<std::size_t>(end - from)));
		std::size_t run = static_cast<std::size_t>((next ? next : end) - from);
		std::memmove(to, from, run);
		to += run;
		from += run + 1;
	}
	return static_cast<std::size_t>(to - bytes);
}

void write_all(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	while (n > 0 && !out->failed) {
		ssize_t written = write(out->fd, bytes, n);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			out->failed = true;
			break;
		}
		bytes += written;
		n -= static_cast<std::size_t>(written);
	}
}

} // namespace

void open_text_reader(TextReader *in, int fd)
{
	in->fd = fd;
	in->pos = 0;
	in->end = 0;
	in->nul = 0;
	in->at_end = false;
	in->failed = false;
}

// Reads the next block of text into in->block. Returns false when the data
// has ended: at the end of the file, at a Ctrl-Z or at a read error.
bool refill_text_reader(TextReader *in)
{
	in->pos = 0;
	in->end = 0;
	while (!in->at_end) {
		ssize_t got = read(in->fd, in->block, sizeof in->block);
		if (got < 0) {
			if (errno == EINTR)
				continue;
			in->failed = true;
			in->at_end = true;
			break;
		}
		if (got == 0) {
			in->at_end = true;
			break;
		}
		std::size_t n = static_cast<std::size_t>(got);
		const void *eof = std::memchr(in->block, CTRL_Z, n);
		if (eof != nullptr) {
			n = static_cast<std::size_t>(static_cast<const unsigned char *>(eof) - in->block);
			in->at_end = true;
		}
		in->end = drop_carriage_returns(in->block, n);
		if (in->end > 0) {
			find_next_nul(in);
			return true;
		}
	}
	in->nul = 0;
	return false;
}

// Sets in->nul. Line readers look for a NUL only where this says one is,
// which spares a search of every line for a byte that text rarely holds.
void find_next_nul(TextReader *in)
{
	const void *nul = std::memchr(in->block + in->pos, '\0', in->end - in->pos);
	in->nul = nul ? static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - in->block) : in->end;
}

void open_text_writer(TextWriter *out, int fd)
{
	out->fd = fd;
	out->used = 0;
	out->failed = false;
}

// Copies bytes that hold no line feed into the block, flushing it as it
// fills; past a failed write they are dropped.
void write_bytes_through(TextWriter *out, const unsigned char *bytes, std::size_t n)
{
	while (n > 0) {
		if (out->used == sizeof out->block)
			flush_text_writer(out);
		std::size_t room = sizeof out->block - out->used;
		std::size_t take = n < room ? n : room;
		std::memcpy(out->block + out->used, bytes, take);
		out->used += take;
		bytes += take;
		n -= take;
	}
}

void write_line_end(TextWriter *out)
{
	static const unsigned char crlf[2] = {CR, LF};
	write_bytes(out, crlf, sizeof crlf);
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

// Hands the block to the file. After a failed write the block is dropped,
// so that a full disk cannot make the writer loop or grow.
void flush_text_writer(TextWriter *out)
{
	write_all(out, out->block, out->used);
	out->used = 0;
}
