#include "common/message.h"

#include "common/text_stream.h"

void write_message(int fd, const char *head, const unsigned char *detail,
		   std::size_t detail_length, const char *tail)
{
	static TextWriter err;
	open_text_writer(&err, fd);
	write_literal(&err, head);
	write_text(&err, detail, detail_length);
	write_literal(&err, tail);
	flush_text_writer(&err);
}
