// SPDX-License-Identifier: MIT
// A whole pagecast run on arbitrary input, through the real streams. The
// output must be exactly what the plain character walks make of each whole
// line, so a line read in pieces converts as if it were read at once.
//
// Input: a byte choosing the mode (no option, -H or -Z), a repeat count
// byte, then bytes that repeated so often make standard input, so that
// short inputs make long lines too.

#include <string>

#include "fuzz_support.h"
#include "pagecast/run.h"
#include "reference_passes.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static int in_fd = memory_file("stdin");
	static int out_fd = memory_file("stdout");
	static int err_fd = memory_file("stderr");
	if (size < 2)
		return 0;
	int mode = data[0] % 3;
	std::string input = repeated(data + 2, size - 2, 1 + data[1]);

	set_contents(in_fd, input);
	set_contents(out_fd, "");
	set_contents(err_fd, "");
	char program[] = "pagecast";
	char half[] = "-H";
	char full[] = "-Z";
	char *argv[] = {program, mode == 1 ? half : full, nullptr};
	int status = run_pagecast(mode == 0 ? 1 : 2, argv, in_fd, out_fd, err_fd);

	std::string expected;
	for (const std::string &line : text_stream_lines(input)) {
		std::string converted = reference_half_width(line);
		if (mode != 1)
			converted = reference_full_width(converted);
		expected += (mode == 0 ? "<br>" : "") + converted + "\n";
	}
	if (mode == 0)
		expected = "<HTML><HEAD></HEAD><BODY>\n<nobr>\n" + expected + "<br></nobr>\n</BODY></HTML>\n";
	FUZZ_CHECK(status == 0);
	FUZZ_CHECK(contents(err_fd).empty());
	FUZZ_CHECK(contents(out_fd) == with_crlf(expected));
	return 0;
}
