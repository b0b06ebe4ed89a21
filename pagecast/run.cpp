// SPDX-License-Identifier: MIT

#include "pagecast/run.h"

#include "common/input_line.h"
#include "common/message.h"
#include "common/text_stream.h"
#include "pagecast/options.h"
#include "pagecast/page_lines.h"

namespace {

void write_page_opening(TextWriter *out)
{
	write_literal(out, "<HTML><HEAD></HEAD><BODY>\n<nobr>\n");
}

void write_page_closing(TextWriter *out)
{
	write_literal(out, "<br></nobr>\n</BODY></HTML>\n");
}

} // namespace

int run_pagecast(int argc, char *argv[], int in_fd, int out_fd, int err_fd)
{
	static TextReader in;
	static TextWriter out;
	static InputLine line;
	static unsigned char conversion[INPUT_LINE_SIZE];

	PageMode mode;
	const char *refusal = choose_page_mode(argc, argv, &mode);
	if (refusal != nullptr) {
		write_message(err_fd, refusal);
		return 1;
	}

	open_text_reader(&in, in_fd);
	open_text_writer(&out, out_fd);
	if (mode == HtmlPage)
		write_page_opening(&out);
	while (!out.failed && read_input_line(&in, &line))
		write_converted_line(&in, &line, conversion, mode, &out);
	if (mode == HtmlPage && !in.failed)
		write_page_closing(&out);
	return finish_run(&in, &out, err_fd, "PAGECAST: read error \n", "PAGECAST: write error \n");
}
