// SPDX-License-Identifier: MIT

#include "common/message.h"

#include <cstring>

#include "common/decimal.h"
#include "common/text_stream.h"

#include "common/platform.h"

namespace {

// Flushes the output and closes it where the run owns it; returns whether
// every byte reached the file.
bool finish_output(TextWriter *out, const RunStreams *streams)
{
	end_text_writer(out);
	// The close is tried even after a failed write, so its result is kept apart: joined to the
	// test below, && would skip it. A stream that the run does not own counts as closed.
	bool closed = !streams->close_out || close_output(streams->out_fd);
	return !out->failed && closed;
}

} // namespace

int finish_run(const TextReader *in, TextWriter *out, const RunStreams *streams, const char *read_error,
	       const char *write_error)
{
	// Done before the reader is looked at, so that output made ahead of a failed read is still
	// flushed and closed.
	bool written = finish_output(out, streams);
	// One message at most: where both the read and the write failed, only the read is reported.
	const char *failure = in->failed ? read_error : !written ? write_error : nullptr;
	if (failure == nullptr)
		return 0;
	write_message(streams->err_fd, failure);
	return 1;
}

int write_own_text(const RunStreams *streams, const char *text, const char *write_error)
{
	static TextWriter out;
	open_text_writer(&out, streams->out_fd);
	write_text(&out, reinterpret_cast<const unsigned char *>(text), std::strlen(text));
	if (finish_output(&out, streams))
		return 0;
	write_message(streams->err_fd, write_error);
	return 1;
}

void write_message(int fd, const char *head, const unsigned char *detail,
		   std::size_t detail_length, const char *tail)
{
	// The one writer is kept across calls, so each call opens it anew on its fd and flushes it
	// before returning.
	static TextWriter err;
	open_text_writer(&err, fd);
	write_text(&err, reinterpret_cast<const unsigned char *>(head), std::strlen(head));
	write_text(&err, detail, detail_length);
	write_text(&err, reinterpret_cast<const unsigned char *>(tail), std::strlen(tail));
	flush_text_writer(&err);
}

void write_replaced_note(int fd, const char *program, const TextReader *in)
{
	if (in->replaced == 0)
		return;
	static TextWriter err;
	unsigned char digits[DECIMAL_DIGITS];
	open_text_writer(&err, fd);
	write_text(&err, reinterpret_cast<const unsigned char *>(program), std::strlen(program));
	write_tag(&err, ": ");
	write_bytes(&err, digits, format_decimal(in->replaced, digits));
	if (in->replaced == 1)
		write_tag(&err, " sequence of the input is not UTF-8 and shows as U+FFFD, in line ");
	else
		write_tag(&err, " sequences of the input are not UTF-8 and show as U+FFFD, the first in line ");
	write_bytes(&err, digits, format_decimal(in->first_replaced_line, digits));
	write_literal(&err, " \n");
	flush_text_writer(&err);
}
