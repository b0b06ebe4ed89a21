// SPDX-License-Identifier: MIT
// Whole runs of the programs on bytes in memory, with the block sizes a
// test chooses, for unit tables that judge what a run writes.

#ifndef TESTS_RUN_FIXTURE_H
#define TESTS_RUN_FIXTURE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "common/text_stream.h"

// Block sizes that put every state of a scanner at a block edge; a little
// more than one, two and four wide steps, so that steps run and flush
// inside short inputs; and the block a real run uses.
inline std::vector<std::size_t> block_sizes()
{
	std::vector<std::size_t> sizes;
	for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, STEP + 1,
				 2 * STEP + 1, 4 * STEP + 1})
		if (size < TEXT_BLOCK_SIZE)
			sizes.push_back(size);
	sizes.push_back(TEXT_BLOCK_SIZE);
	return sizes;
}

inline std::string bytes_of(const unsigned char *p, std::size_t n)
{
	return std::string(reinterpret_cast<const char *>(p), n);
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

inline int fd_writing()
{
	std::FILE *f = std::tmpfile();
	int fd = dup(fileno(f));
	std::fclose(f);
	return fd;
}

inline std::string contents_of(int fd)
{
	std::string bytes;
	char block[4096];
	lseek(fd, 0, SEEK_SET);
	for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;)
		bytes.append(block, static_cast<std::size_t>(got));
	return bytes;
}

struct RunResult {
	int status;
	std::string out;
	std::string err;
};

// Runs `run` (run_gridcast or run_pagecast) with the arguments, `input` on
// standard input, reads of `read_size` bytes and an output block of
// `capacity` bytes.
template <typename Run>
RunResult run_on_streams(Run run, std::vector<std::string> args, const std::string &input,
			 std::size_t read_size, std::size_t capacity)
{
	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	RunStreams streams = {fd_reading(input), fd_writing(), fd_writing(), read_size, capacity, false};
	RunResult result;
	result.status = run(static_cast<int>(args.size()), argv.data(), &streams);
	result.out = contents_of(streams.out_fd);
	result.err = contents_of(streams.err_fd);
	close(streams.in_fd);
	close(streams.out_fd);
	close(streams.err_fd);
	return result;
}

// The same with blocks of `block` bytes both ways.
template <typename Run>
RunResult run_on(Run run, std::vector<std::string> args, const std::string &input, std::size_t block)
{
	return run_on_streams(run, std::move(args), input, block, block);
}

#endif
