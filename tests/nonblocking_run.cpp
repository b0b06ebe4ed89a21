// SPDX-License-Identifier: MIT
// Runs a program twice on the same input: once on plain files, and once
// with a non-blocking standard input and a non-blocking standard output,
// on pipes that this process fills slowly and drains slowly, so that the
// program's reads and writes keep finding them not ready. The second run
// must write exactly what the first wrote, with status 0.
//
//   nonblocking_run PROGRAM [ARGUMENT...]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Some 400 KB of lines with fields, spaces and double-byte characters.
std::string make_input()
{
	std::string input;
	for (unsigned i = 0; input.size() < 400000; i++) {
		input += "\x93\x8c\x8b\x9e  " + std::to_string(i * 7919u % 100000) + ",\"a,b\"\x82\xa0 ," +
			 std::to_string(i) + ",x  y   z\r\n";
	}
	return input;
}

[[noreturn]] void fail(const char *what)
{
	std::perror(what);
	std::exit(2);
}

void pause_briefly()
{
	struct timespec t = {0, 20000};	// 20 microseconds
	nanosleep(&t, nullptr);
}

void set_nonblocking(int fd)
{
	if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) < 0)
		fail("fcntl");
}

// Starts the program with `in` and `out` as its standard input and
// output; returns its process.
pid_t start(char **argv, int in, int out, int close_in_child[2])
{
	pid_t pid = fork();
	if (pid < 0)
		fail("fork");
	if (pid == 0) {
		signal(SIGPIPE, SIG_DFL);
		dup2(in, 0);
		dup2(out, 1);
		for (int i = 0; i < 2; i++)
			if (close_in_child[i] >= 0)
				close(close_in_child[i]);
		execv(argv[0], argv);
		_exit(127);
	}
	return pid;
}

int status_of(pid_t pid)
{
	int status;
	if (waitpid(pid, &status, 0) < 0)
		fail("waitpid");
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The run on plain files: what the program writes, and its status.
std::string run_on_files(char **argv, const std::string &input, int *status)
{
	char in_path[] = "/tmp/nonblocking_run.XXXXXX";
	char out_path[] = "/tmp/nonblocking_run.XXXXXX";
	int in = mkstemp(in_path);
	int out = mkstemp(out_path);
	if (in < 0 || out < 0 || write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
		fail("temporary file");
	lseek(in, 0, SEEK_SET);
	int none[2] = {-1, -1};
	*status = status_of(start(argv, in, out, none));
	std::string bytes;
	char block[65536];
	lseek(out, 0, SEEK_SET);
	for (ssize_t got; (got = read(out, block, sizeof block)) > 0;)
		bytes.append(block, static_cast<std::size_t>(got));
	close(in);
	close(out);
	unlink(in_path);
	unlink(out_path);
	return bytes;
}

// The run on non-blocking pipes, fed a few hundred bytes at a time and
// drained a little more at a time, with a pause after each.
std::string run_on_slow_pipes(char **argv, const std::string &input, int *status)
{
	int to_child[2], from_child[2];
	if (pipe(to_child) < 0 || pipe(from_child) < 0)
		fail("pipe");
	set_nonblocking(to_child[0]);	// the program's standard input
	set_nonblocking(from_child[1]);	// the program's standard output
	int ours[2] = {to_child[1], from_child[0]};
	pid_t pid = start(argv, to_child[0], from_child[1], ours);
	close(to_child[0]);
	close(from_child[1]);
	std::size_t sent = 0;
	std::string bytes;
	for (bool open = true; open;) {
		struct pollfd p[2] = {{from_child[0], POLLIN, 0}, {sent < input.size() ? to_child[1] : -1, POLLOUT, 0}};
		if (poll(p, 2, -1) < 0 && errno != EINTR)
			fail("poll");
		if (p[1].revents != 0) {
			ssize_t n = write(to_child[1], input.data() + sent, std::min<std::size_t>(397, input.size() - sent));
			if (n > 0)
				sent += static_cast<std::size_t>(n);
			if (sent == input.size() || n < 0)
				close(to_child[1]);
		}
		if (p[0].revents != 0) {
			char block[1500];
			ssize_t got = read(from_child[0], block, sizeof block);
			if (got > 0)
				bytes.append(block, static_cast<std::size_t>(got));
			else
				open = false;
		}
		pause_briefly();
	}
	close(from_child[0]);
	*status = status_of(pid);
	return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 2) {
		std::fputs("usage: nonblocking_run PROGRAM [ARGUMENT...]\n", stderr);
		return 2;
	}
	signal(SIGPIPE, SIG_IGN);	// a program that stops early is reported, not our end
	std::string input = make_input();
	int plain_status, slow_status;
	std::string expected = run_on_files(argv + 1, input, &plain_status);
	std::string got = run_on_slow_pipes(argv + 1, input, &slow_status);
	if (plain_status != 0 || expected.size() < input.size()) {
		std::fprintf(stderr, "the run on files failed: status %d, %zu bytes\n", plain_status, expected.size());
		return 1;
	}
	if (slow_status != 0 || got != expected) {
		std::fprintf(stderr, "on non-blocking pipes: status %d, %zu bytes of %zu%s\n", slow_status, got.size(),
			     expected.size(), got == expected ? "" : ", not the same");
		return 1;
	}
	std::printf("%zu bytes through non-blocking pipes, as on files\n", got.size());
	return 0;
}
