// SPDX-License-Identifier: MIT
// Converts standard input from Shift-JIS to UTF-8 with the programs' own
// converter, handing it CHUNK bytes at a time (0 or none: all at once), so
// that a check can hold it to another decoder on every byte pair and at
// every place where a pair meets the end of a chunk; with "plain" the
// portable form makes the table and converts, with "wide" the AVX2 form
// does (where there is none, wide fails), and with "halves" the AVX2 form
// may convert a long chunk as two halves at once, as the writer has it
// done (where there is no AVX2, halves fails too). Without a form, the
// widest that the processor runs.
//
//   to_utf8 [CHUNK [plain|wide|halves]] < in > out

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/byte_search.h"
#include "common/cpu_form.h"
#include "common/sjis_unicode.h"

int main(int argc, char *argv[])
{
	std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
	std::size_t chunk = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
	if (chunk == 0)
		chunk = in.size() > 0 ? in.size() : 1;
	const std::string form = argc > 2 ? argv[2] : "wide";
	const bool wide = argc > 2 ? form != "plain" : cpu_form_available(AVX2_FORM);
	if (wide && !cpu_form_available(AVX2_FORM))
		return 2;
	const Utf8Conversion *conversion = utf8_conversion_of(wide ? AVX2_FORM : PORTABLE_FORM);
	conversion->prepare();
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
				   conversion->convert_halves(from.data(), n, &held, to.data(), &second));
			out.append(reinterpret_cast<char *>(second.bytes), second.count);
		} else {
			out.append(reinterpret_cast<char *>(to.data()),
				   conversion->convert(from.data(), n, &held, to.data()));
		}
	}
	unsigned char last[4];
	out.append(reinterpret_cast<char *>(last), finish_sjis_to_utf8(&held, last));
	return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
