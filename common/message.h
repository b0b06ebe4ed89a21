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
struct RunStreams;

// Ends a run after its last output: flushes `out` and closes standard
// output where the run owns it, then reports a failed read of `in` with
// `read_error`, or else a failed write or close with `write_error`, on
// standard error. Returns the exit status: 1 after a message, otherwise 0.
int finish_run(const TextReader *in, TextWriter *out, const RunStreams *streams, const char *read_error,
	       const char *write_error);

// At a run's end, where the UTF-8 input held sequences that are not
// UTF-8: their count, and the line of the first, on standard error, after
// `program`'s name ("GRIDCAST"); the run's status is not changed.
void write_replaced_note(int fd, const char *program, const TextReader *in);

// Writes a text of the program's own (--help, --version) to standard
// output and ends the run as finish_run does.
int write_own_text(const RunStreams *streams, const char *text, const char *write_error);

#endif
