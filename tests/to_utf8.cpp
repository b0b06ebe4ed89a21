// SPDX-License-Identifier: MIT
// Converts standard input from Shift-JIS to UTF-8 with the programs' own
// converter, handing it CHUNK bytes at a time (default: all at once), so
// that a check can hold it to another decoder on every byte pair and at
// every place where a pair meets the end of a chunk.
//
//   to_utf8 [CHUNK] < in > out

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/byte_search.h"
#include "common/sjis_unicode.h"

int main(int argc, char *argv[])
{
	prepare_sjis_to_utf8();
	std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
	std::size_t chunk = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : in.size();
	if (chunk == 0)
		chunk = 1;
	std::vector<unsigned char> from(chunk + STEP);
	std::vector<unsigned char> to(utf8_room(chunk) + STEP);
	std::string out;
	unsigned char held = 0;
	for (std::size_t at = 0; at < in.size(); at += chunk) {
		std::size_t n = in.size() - at < chunk ? in.size() - at : chunk;
		in.copy(reinterpret_cast<char *>(from.data()), n, at);
		out.append(reinterpret_cast<char *>(to.data()), sjis_to_utf8(from.data(), n, &held, to.data()));
	}
	unsigned char last[4];
	out.append(reinterpret_cast<char *>(last), finish_sjis_to_utf8(&held, last));
	return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
