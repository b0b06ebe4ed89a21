// SPDX-License-Identifier: MIT
// gridcast: comma-separated Shift-JIS records to one HTML table.

#include "common/platform.h"
#include "gridcast/run.h"

int main(int argc, char *argv[])
{
	use_binary_standard_streams();
	RunStreams streams = standard_streams();
	return run_gridcast(argc, argv, &streams);
}
