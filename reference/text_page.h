// SPDX-License-Identifier: MIT
// pagecast's page as plain character walks over whole lines, one byte at
// a time: the model that the program's faster passes must agree with,
// shared by the fuzz target, the unit tables and the benchmark.

#ifndef REFERENCE_TEXT_PAGE_H
#define REFERENCE_TEXT_PAGE_H

#include <string>

#include "common/character_model.h"
#include "reference/escape.h"
#include "reference/text_stream.h"

inline std::string reference_half_width(const std::string &line)
{
	std::string out;
	for (std::size_t i = 0; i < line.size();) {
		unsigned char b = static_cast<unsigned char>(line[i]);
		if (is_sjis_lead_byte(b) && i + 1 < line.size()) {
			if (b == 0x81 && line[i + 1] == '\x40')
				out += "  ";
			else
				out += line.substr(i, 2);
			i += 2;
		} else {
			out += line[i++];
		}
	}
	return out;
}

inline std::string reference_full_width(const std::string &line)
{
	std::string out;
	for (std::size_t i = 0; i < line.size();) {
		unsigned char b = static_cast<unsigned char>(line[i]);
		if (is_sjis_lead_byte(b) && i + 1 < line.size()) {
			out += line.substr(i, 2);
			i += 2;
		} else if (b == ' ' && i + 1 < line.size() && line[i + 1] == ' ') {
			out += "\x81\x40";
			i += 2;
		} else {
			out += line[i++];
		}
	}
	return out;
}

// What pagecast writes for `input` with `option` ("" for the page, "-H",
// "-Z" or "-w"), every line feed as CR LF. For -w, whose opening the cases
// check byte for byte, only what follows the page's <pre> and its line end.
inline std::string reference_text_page(const std::string &option, const std::string &input)
{
	std::string lines;
	for (const std::string &line : text_stream_lines(input)) {
		// -w keeps the line's spaces as they stand.
		std::string converted = option == "-w" ? reference_escaped(line) : reference_half_width(line);
		if (option != "-H" && option != "-w")
			converted = reference_full_width(converted);
		lines += (option.empty() ? "<br>" : "") + converted + "\n";
	}
	if (option.empty())
		return with_crlf("<HTML><HEAD></HEAD><BODY>\n<nobr>\n" + lines + "<br></nobr>\n</BODY></HTML>\n");
	if (option == "-w")
		return with_crlf(lines + "</pre>\n</body>\n</html>\n");
	return with_crlf(lines);
}

// What follows the -w page's <pre> and its line end in a page that a run
// wrote, or the whole of it where there is no <pre>.
inline std::string after_pre(const std::string &page)
{
	std::size_t body = page.find("<pre>\r\n");
	return body == std::string::npos ? page : page.substr(body + 7);
}

#endif
