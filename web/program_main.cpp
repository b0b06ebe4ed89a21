// SPDX-License-Identifier: MIT
// Both programs in one WebAssembly module: the first argument names the
// program, and the rest are its command line as a shell would hand it
// over. Standard input, output and error are file descriptors 0, 1 and 2,
// which the page's glue makes byte devices and the node build the
// process's own.

#include <cstring>

#include "common/message.h"
#include "common/platform.h"
#include "gridcast/run.h"
#include "pagecast/run.h"

int main(int argc, char *argv[])
{
	use_binary_standard_streams();
	RunStreams streams = standard_streams();
	// argv + 1 holds the program's name where a shell puts argv[0].
	if (argc >= 2 && std::strcmp(argv[1], "gridcast") == 0)
		return run_gridcast(argc - 1, argv + 1, &streams);
	if (argc >= 2 && std::strcmp(argv[1], "pagecast") == 0)
		return run_pagecast(argc - 1, argv + 1, &streams);
	write_message(streams.err_fd, "usage: sjiscast gridcast|pagecast [ARGUMENTS...]\n");
	return 2;
}
