#include "common/message.h"

#include <cstring>

#include "common/text_stream.h"

void write_message(int fd, const char *head, const unsigned char *detail,
		   std::size_t detail_length, const char *tail)
{
	static TextWriter err;
	open_text_writer(&err, fd);
	write_text(&err, reinterpret_cast<const unsigned char *>(head), std::strlen(head));
	write_text(&err, detail, detail_length);
	write_text(&err, reinterpret_cast<const unsigned char *>(tail), std::strlen(tail));
	flush_text_writer(&err);
}
