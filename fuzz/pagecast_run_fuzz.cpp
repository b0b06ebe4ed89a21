// SPDX-License-Identifier: MIT
// A whole pagecast run on arbitrary input through the real streams, at
// block sizes the input chooses. The output must be exactly what the plain
// character walks make of each whole line, so a line met at any block edge
// converts as if it were read at once; valid Shift-JIS in gives valid
// Shift-JIS out. Where CP932 holds the input, its UTF-8 form gives the
// page in UTF-8 that the Shift-JIS gives with -u.
//
// Input: a byte choosing the options (none, -H, -Z, -w, -w -H, -Z -w, each also with -u), one the read size
// and one the write capacity, a repeat count byte, then bytes that
// repeated so often make standard input, so that short inputs make long
// lines too.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pagecast/run.h"
#include "reference/text_page.h"
#include "reference/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static int in_fd = memory_file("stdin");
	static int out_fd = memory_file("stdout");
	static int err_fd = memory_file("stderr");
	if (size < 4)
		return 0;
	// No option, -H, -Z, -w, -w -H and -Z -w.
	static const char *const option_sets[6][2] = {
	    {nullptr, nullptr}, {"-H", nullptr}, {"-Z", nullptr}, {"-w", nullptr}, {"-w", "-H"}, {"-Z", "-w"}};
	const char *const *options = option_sets[data[0] % 6];
	bool half = data[0] % 6 == 1 || data[0] % 6 == 4;
	bool text = data[0] % 6 == 1 || data[0] % 6 == 2 || data[0] % 6 >= 4;
	bool web = data[0] % 6 == 3;
	bool utf8 = data[0] / 6 % 2 == 1;	// -u as well
	std::size_t read_size = block_size(data[1]);
	std::size_t write_capacity = block_size(data[2]);
	std::string input = repeated(data + 4, size - 4, 1 + data[3]);

	set_contents(in_fd, input);
	set_contents(out_fd, "");
	set_contents(err_fd, "");
	// The input is read as Shift-JIS, whatever its first bytes look like.
	std::vector<std::string> args = {"pagecast", "--from=shift_jis"};
	for (int i = 0; i < 2 && options[i] != nullptr; i++)
		args.push_back(options[i]);
	if (utf8)
		args.push_back("-u");
	RunStreams streams = {in_fd, out_fd, err_fd, read_size, write_capacity, false};
	int status = run_with(run_pagecast, args, &streams);

	std::string out = contents(out_fd);
	FUZZ_CHECK(status == 0);
	FUZZ_CHECK(contents(err_fd).empty());
	std::string option = web ? "-w" : half ? "-H" : text ? "-Z" : "";
	if (web) {
		// The page's opening is the cases' to check byte for byte; here it
		// must name its character set first and end in the <pre>.
		FUZZ_CHECK(out.find("<pre>\r\n") != std::string::npos && out.rfind("<!DOCTYPE html>\r\n", 0) == 0);
		FUZZ_CHECK(out.find(utf8 ? "<meta charset=\"utf-8\">" : "<meta charset=\"Shift_JIS\">") < 1024);
	}
	std::string expected = reference_text_page(option, input);
	FUZZ_CHECK((web ? after_pre(out) : out) == (utf8 ? reference_utf8(expected) : expected));
	if (holds_as_cp932(input)) {
		// The same text in UTF-8: the page in UTF-8, as it came.
		set_contents(in_fd, reference_utf8(input));
		set_contents(out_fd, "");
		args[1] = "--from=utf-8";
		FUZZ_CHECK(run_with(run_pagecast, args, &streams) == 0 && contents(err_fd).empty());
		std::string out8 = contents(out_fd);
		FUZZ_CHECK((web ? after_pre(out8) : out8) == reference_utf8(expected));
	}
	if (utf8)
		return 0;	// the rest holds for Shift-JIS bytes
	if (is_valid_sjis(text_stream_bytes(input)))
		FUZZ_CHECK(is_valid_sjis(out));
	return 0;
}
