// SPDX-License-Identifier: MIT
// gridcast: comma-separated Shift-JIS records to one HTML table.

#include <unistd.h>

#include "gridcast/run.h"

int main(int argc, char *argv[])
{
	return run_gridcast(argc, argv, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
