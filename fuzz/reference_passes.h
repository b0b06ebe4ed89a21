// SPDX-License-Identifier: MIT

#ifndef FUZZ_REFERENCE_PASSES_H
#define FUZZ_REFERENCE_PASSES_H

// The space passes as plain character walks over a whole line, one byte
// at a time: the model that the programs' faster passes must agree with.

#include <string>

#include "common/sjis.h"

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

// The page for today's browsers writes <, > and & of the data as entities.
inline std::string reference_escaped(const std::string &line)
{
	std::string out;
	for (char c : line)
		out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
	return out;
}

#endif
