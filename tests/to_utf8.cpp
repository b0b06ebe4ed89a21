// SPDX-License-Identifier: MIT
// Converts standard input from Shift-JIS to UTF-8 with the programs' own
// converter, handing it CHUNK bytes at a time (0 or none: all at once), so
// that a check can hold it to another decoder on every byte pair and at
// every place where a pair meets the end of a chunk; with "plain" in the
// form the processor's AVX2 is not used, with "wide" it is (where there is
// none, wide fails), and with "halves" a long chunk may be converted as
// two halves at once, as the writer has it done (where there is no AVX2,
// halves fails too).
//
//   to_utf8 [CHUNK [plain|wide|halves]] < in > out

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
	std::size_t chunk = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
	if (chunk == 0)
		chunk = in.size() > 0 ? in.size() : 1;
	const std::string form = argc > 2 ? argv[2] : "wide";
	const bool wide = argc > 2 ? form != "plain" : utf8_uses_avx2();
	if (wide && !utf8_uses_avx2())
		return 2;
	std::vector<unsigned char> from(chunk + STEP);
	std::vector<unsigned char> to(utf8_halves_room(chunk));
	std::string out;
	unsigned char held = 0;
	for (std::size_t at = 0; at < in.size(); at += chunk) {
		std::size_t n = in.size() - at < chunk ? in.size() - at : chunk;
		in.copy(reinterpret_cast<char *>(from.data()), n, at);
		if (form == "halves") {
			Utf8Piece second;
			out.append(reinterpret_cast<char *>(to.data()),
				   sjis_to_utf8_halves(from.data(), n, &held, to.data(), &second));
			out.append(reinterpret_cast<char *>(second.bytes), second.count);
		} else {
			out.append(reinterpret_cast<char *>(to.data()),
				   sjis_to_utf8_with(from.data(), n, &held, to.data(), wide));
		}
	}
	unsigned char last[4];
	out.append(reinterpret_cast<char *>(last), finish_sjis_to_utf8(&held, last));
	return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
