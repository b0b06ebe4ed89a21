// SPDX-License-Identifier: MIT
// pagecast: Shift-JIS text lines to an HTML page that keeps their spaces.

#include "common/platform.h"
#include "pagecast/run.h"

int main(int argc, char *argv[])
{
	use_binary_standard_streams();
	RunStreams streams = standard_streams();
	return run_pagecast(argc, argv, &streams);
}
