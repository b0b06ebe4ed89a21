// SPDX-License-Identifier: MIT

#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

// Helpers shared by the fuzz targets: files in memory for the programs'
// streams, block sizes, and inputs made of repeated or valid bytes; the
// model of a text stream is in reference/.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "common/text_stream.h"
#include "reference/text_stream.h"

#define FUZZ_CHECK(condition)                                                            \
	do {                                                                             \
		if (!(condition)) {                                                      \
			std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
				     #condition);                                        \
			std::abort();                                                    \
		}                                                                        \
	} while (0)

// A read size or output capacity from one byte of the input: a few bytes,
// so that every state meets a block edge; a little more than one wide
// step, so that steps run and flush at every offset of short inputs; or
// about the real block, where long inputs cross many flushes.
inline std::size_t block_size(std::uint8_t choice)
{
	std::size_t size = choice < 128 ? 1 + choice % 64
			 : choice < 224 ? STEP + 1 + (choice - 128) * 2
			 : choice < 255 ? TEXT_BLOCK_SIZE - (choice - 224) * 331
					: TEXT_BLOCK_SIZE;
	return size < 1 || size > TEXT_BLOCK_SIZE ? TEXT_BLOCK_SIZE : size;
}

// An anonymous in-memory file, made once and reused.
inline int memory_file(const char *name)
{
	int fd = memfd_create(name, 0);
	FUZZ_CHECK(fd >= 0);
	return fd;
}

// Makes the file hold exactly `bytes`, positioned at its start.
inline void set_contents(int fd, const std::string &bytes)
{
	FUZZ_CHECK(ftruncate(fd, 0) == 0);
	FUZZ_CHECK(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
	FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
}

inline std::string contents(int fd)
{
	std::string bytes;
	char block[65536];
	for (off_t at = 0;; at += sizeof block) {
		ssize_t got = pread(fd, block, sizeof block, at);
		FUZZ_CHECK(got >= 0);
		bytes.append(block, static_cast<std::size_t>(got));
		if (got < static_cast<ssize_t>(sizeof block))
			return bytes;
	}
}

// The n bytes at data, `times` times over.
inline std::string repeated(const std::uint8_t *data, std::size_t n, int times)
{
	std::string unit(reinterpret_cast<const char *>(data), n);
	std::string all;
	all.reserve(n * static_cast<std::size_t>(times));
	for (int i = 0; i < times; i++)
		all += unit;
	return all;
}

// Whether s is valid Shift-JIS: every lead byte is followed by a second
// byte in 40-7E or 80-FC.
inline bool is_valid_sjis(const std::string &s)
{
	for (std::size_t i = 0; i < s.size(); i++) {
		unsigned char b = static_cast<unsigned char>(s[i]);
		if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
			if (++i == s.size())
				return false;
			unsigned char t = static_cast<unsigned char>(s[i]);
			if (t < 0x40 || t == 0x7F || t > 0xFC)
				return false;
		}
	}
	return true;
}

// Makes s valid Shift-JIS with as few changes as it takes: a second byte out
// of range is moved into it, a lead byte at the end becomes an 'x'.
inline void make_valid_sjis(std::string &s)
{
	for (std::size_t i = 0; i < s.size(); i++) {
		unsigned char b = static_cast<unsigned char>(s[i]);
		if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
			continue;
		if (i + 1 == s.size()) {
			s[i] = 'x';
			break;
		}
		unsigned char t = static_cast<unsigned char>(s[++i]);
		if (t < 0x40 || t == 0x7F || t > 0xFC)
			s[i] = static_cast<char>(0x40 + t % 0x3F);
	}
}

// Runs a program's run procedure (run_gridcast, run_pagecast) with the
// arguments on the streams; returns its exit status.
template <typename Run> int run_with(Run run, std::vector<std::string> args, const RunStreams *streams)
{
	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	return run(static_cast<int>(args.size()), argv.data(), streams);
}

inline const unsigned char *bytes(const std::string &s)
{
	return reinterpret_cast<const unsigned char *>(s.data());
}

#endif
