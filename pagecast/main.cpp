// SPDX-License-Identifier: MIT
// pagecast: Shift-JIS text lines to an HTML page that keeps their spaces.

#include <unistd.h>

#include "pagecast/run.h"

int main(int argc, char *argv[])
{
	return run_pagecast(argc, argv, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
