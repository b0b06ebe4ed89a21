// SPDX-License-Identifier: MIT

#include "common/message.h"

#include <cstring>

#include "common/text_stream.h"

int finish_run(const TextReader *in, TextWriter *out, int err_fd, const char *read_error,
	       const char *write_error)
{
	flush_text_writer(out);
	const char *failure = in->failed ? read_error : out->failed ? write_error : nullptr;
	if (failure == nullptr)
		return 0;
	write_message(err_fd, failure);
	return 1;
}

void write_message(int fd, const char *head, const unsigned char *detail,
		   std::size_t detail_length, const char *tail)
{
	static TextWriter err;
	open_text_writer(&err, fd);
	write_text(&err, reinterpret_cast<const unsigned char *>(head), std::strlen(head));
	write_text(&err, detail, detail_length);
	write_text(&err, reinterpret_cast<const unsigned char *>(tail), std::strlen(tail));
	flush_text_writer(&err);
}
