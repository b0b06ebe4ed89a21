// SPDX-License-Identifier: MIT

#ifndef TESTS_LINE_FIXTURE_H
#define TESTS_LINE_FIXTURE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/input_line.h"

// Bytes written with escapes, as an unsigned-byte string for comparisons.
inline std::string bytes_of(const unsigned char *p, std::size_t n)
{
	return std::string(reinterpret_cast<const char *>(p), n);
}

// Puts a whole line (no further pieces) into `line`.
inline void load_line(InputLine *line, const std::string &text)
{
	std::memcpy(line->text, text.data(), text.size());
	line->length = text.size();
	line->text[line->length] = '\0';
	line->continues = false;
}

// A file descriptor that reads back `bytes`, positioned at their start.
inline int fd_reading(const std::string &bytes)
{
	std::FILE *f = std::tmpfile();
	std::fwrite(bytes.data(), 1, bytes.size(), f);
	std::fflush(f);
	int fd = dup(fileno(f));
	std::fclose(f);
	lseek(fd, 0, SEEK_SET);
	return fd;
}

#endif
