// SPDX-License-Identifier: MIT

#ifndef COMMON_MESSAGE_H
#define COMMON_MESSAGE_H

#include <cstddef>

// Writes one message to the standard error stream `fd`, as a text stream:
// `head`, then the outside bytes `detail` copied as they stand (never read
// as a format), then `tail`.
void write_message(int fd, const char *head, const unsigned char *detail = nullptr,
		   std::size_t detail_length = 0, const char *tail = "");

struct TextReader;
struct TextWriter;

// Ends a run after its last output: flushes `out`, then reports a failed
// read of `in` with `read_error`, or else a failed write with
// `write_error`, on `err_fd`. Returns the exit status: 1 after a message,
// otherwise 0.
int finish_run(const TextReader *in, TextWriter *out, int err_fd, const char *read_error,
	       const char *write_error);

#endif
