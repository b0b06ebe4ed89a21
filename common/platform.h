// SPDX-License-Identifier: MIT
// The few calls that differ between systems: the standard streams, opening
// the parameter file, and reading and writing raw bytes. Every file is
// opened in binary mode, so that the programs' own text-stream rules are
// the only ones and the bytes are the same on every system.

#ifndef COMMON_PLATFORM_H
#define COMMON_PLATFORM_H

#include <cstddef>

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// Puts the three standard streams in binary mode where the system has
// another one.
void use_binary_standard_streams();

// Argument `index` of the command line in UTF-8: on Unix argv[index] as it
// came, on Windows the same argument taken again from the wide command
// line, which holds every character whatever the code page (argv has them
// in the code page, with '?' for the rest). argv[index] where the wide one
// cannot be had.
const char *utf8_argument(char *argv[], int index);

// Opens the named file for reading; returns its descriptor, or -1.
int open_for_reading(const char *path);
void close_file(int fd);

// Reads up to n bytes; returns how many, 0 at the end, -1 on an error.
// A stream that another process left non-blocking is waited for, as a
// blocking one would be.
long read_file(int fd, unsigned char *bytes, std::size_t n);
// Writes all n bytes; returns false on an error. Waits for a non-blocking
// stream as read_file does.
bool write_file(int fd, const unsigned char *bytes, std::size_t n);
// Closes the standard output at the end of a run; returns false where the
// system reports an error, as a file system may do only then (a quota, a
// network file system).
bool close_output(int fd);

#endif
