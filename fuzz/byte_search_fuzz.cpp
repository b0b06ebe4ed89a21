// SPDX-License-Identifier: MIT
// The step masks on arbitrary bytes: the forms a build uses agree with
// the portable ones at every step of the input, up to the stop byte
// behind the data and the slack, as a reader's block has them.
//
// Input: three bytes of parameters (a low limit and two bytes to find),
// then the bytes to search.

#include <cstring>
#include <vector>

#include "common/byte_search.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 3)
		return 0;
	const unsigned char low = data[0], a = data[1], b = data[2];
	const std::size_t n = size - 3;
	std::vector<unsigned char> block(data + 3, data + size);
	block.push_back(0);			// the stop byte
	block.resize(block.size() + 2 * STEP, 0xEE);	// and slack
	const unsigned char *p = block.data();

	for (std::size_t at = 0; at <= n; at++) {
		const unsigned char *q = p + at;
		FUZZ_CHECK(find32(q, low, a, b) == find32<PORTABLE_FORM>(q, low, a, b));
		FUZZ_CHECK(equal32(q, a) == equal32<PORTABLE_FORM>(q, a));
		FUZZ_CHECK(pairs32(q, a, b) == pairs32<PORTABLE_FORM>(q, a, b));
		FUZZ_CHECK(range32(q, a < b ? a : b, a < b ? b : a) == range32<PORTABLE_FORM>(q, a < b ? a : b, a < b ? b : a));
		FUZZ_CHECK(high32(q) == high32<PORTABLE_FORM>(q));
		FUZZ_CHECK(leads32(q) == leads32<PORTABLE_FORM>(q));
		FUZZ_CHECK(escapes32(q) == escapes32<PORTABLE_FORM>(q));
		unsigned char copy[STEP];
		FUZZ_CHECK(copy32_and_find(q, copy, low, a, b) == find32<PORTABLE_FORM>(q, low, a, b));
		FUZZ_CHECK(std::memcmp(copy, q, STEP) == 0);
	}

	return 0;
}
