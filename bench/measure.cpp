// SPDX-License-Identifier: MIT
// Runs one command with standard input and standard output redirected to
// files and prints its wall-clock seconds and its peak resident memory in
// KiB, as "SECONDS KIB". OUT-FILE is made anew. Exits 1 if the command did
// not exit with 0.
//
//   measure IN-FILE OUT-FILE COMMAND [ARG...]

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
	if (argc < 4) {
		std::fputs("usage: measure IN-FILE OUT-FILE COMMAND [ARG...]\n", stderr);
		return 2;
	}
	// Freeing the pages of a previous output is not the command's work:
	// it is done before the clock starts.
	unlink(argv[2]);
	timespec start;
	timespec stop;
	clock_gettime(CLOCK_MONOTONIC, &start);
	pid_t child = fork();
	if (child == 0) {
		int in = open(argv[1], O_RDONLY);
		int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
			_exit(126);
		execvp(argv[3], argv + 3);
		_exit(127);
	}
	int status = 0;
	rusage usage{};
	if (child < 0 || wait4(child, &status, 0, &usage) < 0)
		return 1;
	clock_gettime(CLOCK_MONOTONIC, &stop);
	double seconds = static_cast<double>(stop.tv_sec - start.tv_sec) +
			 static_cast<double>(stop.tv_nsec - start.tv_nsec) / 1e9;
	std::printf("%.4f %ld\n", seconds, usage.ru_maxrss);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
