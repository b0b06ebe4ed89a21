// SPDX-License-Identifier: MIT
// A page for today's browsers writes <, > and & of the data as entities,
// wherever they stand.

#ifndef REFERENCE_ESCAPE_H
#define REFERENCE_ESCAPE_H

#include <string>

inline std::string reference_escaped(const std::string &text)
{
	std::string out;
	for (char c : text)
		out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
	return out;
}

#endif
