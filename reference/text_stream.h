// SPDX-License-Identifier: MIT
// The models' view of a DOS text stream, over whole strings: what reading
// one gives and what writing one makes.

#ifndef REFERENCE_TEXT_STREAM_H
#define REFERENCE_TEXT_STREAM_H

#include <string>
#include <vector>

// What reading a text stream gives: CRs dropped, the data cut at the
// first Ctrl-Z.
inline std::string text_stream_bytes(const std::string &data)
{
	std::string text;
	for (char c : data) {
		if (c == '\x1a')
			break;
		if (c != '\r')
			text += c;
	}
	return text;
}

// The lines of a text stream, split at line feeds, each line's text cut
// at its first NUL.
inline std::vector<std::string> text_stream_lines(const std::string &data)
{
	std::string text = text_stream_bytes(data);
	std::vector<std::string> lines;
	std::size_t start = 0;
	while (start < text.size()) {
		std::size_t lf = text.find('\n', start);
		std::size_t end = lf == std::string::npos ? text.size() : lf;
		std::string line = text.substr(start, end - start);
		lines.push_back(line.substr(0, line.find('\0')));
		start = end + 1;
	}
	return lines;
}

// What a text stream writes for `text`: every LF as CR LF.
inline std::string with_crlf(const std::string &text)
{
	std::string out;
	for (char c : text) {
		if (c == '\n')
			out += '\r';
		out += c;
	}
	return out;
}

#endif
