// SPDX-License-Identifier: MIT

#include "common/platform.h"

#include <cerrno>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <shellapi.h>

const char *utf8_argument(char *argv[], int index)
{
	static char converted[3 * 32768];	// a command line has at most 32767 wide characters
	int count = 0;
	LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
	if (wide == nullptr)
		return argv[index];
	const char *argument = argv[index];
	if (index < count &&
	    WideCharToMultiByte(CP_UTF8, 0, wide[index], -1, converted, sizeof converted, nullptr, nullptr) > 0)
		argument = converted;
	LocalFree(wide);
	return argument;
}

void use_binary_standard_streams()
{
	_setmode(STANDARD_INPUT, _O_BINARY);
	_setmode(STANDARD_OUTPUT, _O_BINARY);
	_setmode(STANDARD_ERROR, _O_BINARY);
}

int open_for_reading(const char *path)
{
	return _open(path, _O_RDONLY | _O_BINARY);
}

void close_file(int fd)
{
	_close(fd);
}

// The C runtime reads and writes at most INT_MAX bytes a call.
constexpr std::size_t LARGEST_CALL = 1u << 30;

long read_file(int fd, unsigned char *bytes, std::size_t n)
{
	for (;;) {
		int got = _read(fd, bytes, static_cast<unsigned>(n < LARGEST_CALL ? n : LARGEST_CALL));
		if (got >= 0 || errno != EINTR)
			return got;
	}
}

// A Windows C runtime descriptor has no non-blocking mode: its reads and
// writes of pipes and files always wait.
bool write_file(int fd, const unsigned char *bytes, std::size_t n)
{
	while (n > 0) {
		int written = _write(fd, bytes, static_cast<unsigned>(n < LARGEST_CALL ? n : LARGEST_CALL));
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		bytes += written;
		n -= static_cast<std::size_t>(written);
	}
	return true;
}

bool close_output(int fd)
{
	return _close(fd) == 0;
}

#else
#include <poll.h>
#include <unistd.h>

namespace {

// Whether a failed call only found a non-blocking stream not ready.
bool would_block()
{
	return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Waits until the stream is ready for `events`, or has an error or has
// hung up, which the next call then reports.
void wait_for(int fd, short events)
{
	struct pollfd p = {fd, events, 0};
	while (poll(&p, 1, -1) < 0 && errno == EINTR) {
	}
}

} // namespace

void use_binary_standard_streams()
{
	// One mode only: bytes pass as they are.
}

const char *utf8_argument(char *argv[], int index)
{
	return argv[index];
}

int open_for_reading(const char *path)
{
	return open(path, O_RDONLY);
}

void close_file(int fd)
{
	close(fd);
}

long read_file(int fd, unsigned char *bytes, std::size_t n)
{
	for (;;) {
		ssize_t got = read(fd, bytes, n);
		if (got < 0 && would_block()) {
			wait_for(fd, POLLIN);
			continue;
		}
		if (got >= 0 || errno != EINTR)
			return static_cast<long>(got);
	}
}

bool write_file(int fd, const unsigned char *bytes, std::size_t n)
{
	while (n > 0) {
		ssize_t written = write(fd, bytes, n);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			if (would_block()) {
				wait_for(fd, POLLOUT);
				continue;
			}
			return false;
		}
		bytes += written;
		n -= static_cast<std::size_t>(written);
	}
	return true;
}
bool close_output(int fd)
{
	return close(fd) == 0;
}
#endif
