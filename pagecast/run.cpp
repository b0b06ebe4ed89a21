// SPDX-License-Identifier: MIT

#include "pagecast/run.h"

#include "common/message.h"
#include "common/text_stream.h"
#include "pagecast/options.h"
#include "pagecast/space_conversion.h"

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

int run_pagecast(int argc, char *argv[], const RunStreams *streams)
{
	static TextReader in;
	static TextWriter out;
	static PageScan scan;

	PageMode mode;
	const char *refusal = choose_page_mode(argc, argv, &mode);
	if (refusal != nullptr) {
		write_message(streams->err_fd, refusal);
		return 1;
	}

	open_text_reader(&in, streams->in_fd);
	in.read_size = streams->read_size;
	open_text_writer(&out, streams->out_fd);
	out.capacity = streams->write_capacity;
	if (mode == HtmlPage)
		write_page_opening(&out);
	start_page_scan(&scan, mode, &out);
	while (!out.failed && refill_text_reader(&in))
		scan_page_block(&scan, in.block, in.block + in.end);
	finish_page_scan(&scan);
	if (mode == HtmlPage && !in.failed)
		write_page_closing(&out);
	return finish_run(&in, &out, streams->err_fd, "PAGECAST: read error \n", "PAGECAST: write error \n");
}
