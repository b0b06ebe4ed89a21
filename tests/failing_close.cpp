// SPDX-License-Identifier: MIT
// Preloaded into a program, a close of standard output that fails as a
// file system does that reports a write error only when the file is
// closed (a quota, a network file system); every other close is the
// system's own.

#include <cerrno>
#include <dlfcn.h>

extern "C" int close(int fd)
{
	static int (*const system_close)(int) = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
	if (fd != 1)
		return system_close(fd);
	system_close(fd);
	errno = EIO;
	return -1;
}
