#ifndef COMMON_MESSAGE_H
#define COMMON_MESSAGE_H

#include <cstddef>

// Writes one message to the standard error stream `fd`, as a text stream:
// `head`, then the outside bytes `detail` copied as they stand (never read
// as a format), then `tail`.
void write_message(int fd, const char *head, const unsigned char *detail = nullptr,
		   std::size_t detail_length = 0, const char *tail = "");

#endif
