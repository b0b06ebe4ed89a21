// SPDX-License-Identifier: MIT
// The conversion in the portable form: the ASCII a step at a time, and
// every other character through its entry, one after another.

#include "common/sjis_utf8_entries.h"

namespace {

using namespace sjis_utf8;

std::size_t convert_portable(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to)
{
	const unsigned char *p = from;
	const unsigned char *end = from + n;
	unsigned char *o = to;
	take_held(&p, end, &o, held);
	return static_cast<std::size_t>(convert_tail<copy32_to_first_high_plain>(p, end, o, held) - to);
}

std::size_t convert_halves_portable(const unsigned char *from, std::size_t n, unsigned char *held, unsigned char *to,
				    Utf8Piece *second)
{
	*second = {to, 0};
	return convert_portable(from, n, held, to);
}

} // namespace

extern const Utf8Conversion PORTABLE_UTF8_CONVERSION = {prepare_sjis_to_utf8_portable, convert_portable,
							convert_halves_portable};

std::size_t finish_sjis_to_utf8(unsigned char *held, unsigned char *to)
{
	if (*held == 0)
		return 0;
	*held = 0;
	return put_utf8(REPLACEMENT_CHARACTER, to);
}
