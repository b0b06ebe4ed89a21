// SPDX-License-Identifier: MIT
// The step masks and the searches on arbitrary bytes: the forms a build
// uses agree with the portable ones at every step of the input, and each
// search agrees with a plain walk that stops at the stop byte behind the
// data, as a reader's block has it.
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
		FUZZ_CHECK(find32(q, low, a, b) == find32_portable(q, low, a, b));
		FUZZ_CHECK(equal32(q, a) == equal32_portable(q, a));
		FUZZ_CHECK(pairs32(q, a, b) == pairs32_portable(q, a, b));
		FUZZ_CHECK(range32(q, a < b ? a : b, a < b ? b : a) == range32_portable(q, a < b ? a : b, a < b ? b : a));
		FUZZ_CHECK(high32(q) == high32_portable(q));
		FUZZ_CHECK(leads32(q) == leads32_portable(q));
		FUZZ_CHECK(find32_and_leads(q, low, a, b).found == find32_portable(q, low, a, b));
		FUZZ_CHECK(find32_and_leads(q, low, a, b).leads == leads32_portable(q));
		unsigned char copy[STEP];
		FUZZ_CHECK(copy32_and_find(q, copy, low, a, b) == find32_portable(q, low, a, b));
		FUZZ_CHECK(std::memcmp(copy, q, STEP) == 0);
	}

	std::size_t walk = 0;
	while (p[walk] > low && p[walk] != a && p[walk] != b)
		walk++;
	FUZZ_CHECK(first_of(p, low, a, b) == p + walk);
	if (a != 0) {
		for (walk = 0; p[walk] == a; walk++) {
		}
		FUZZ_CHECK(span_of_byte(p, a) == walk);
	}
	if (a != 0 && b != 0) {
		for (walk = 0; p[2 * walk] == a && p[2 * walk + 1] == b; walk++) {
		}
		FUZZ_CHECK(span_of_pairs(p, a, b) == walk);
	}
	for (walk = 0; p[walk] >= '0' && p[walk] <= '9'; walk++) {
	}
	FUZZ_CHECK(span_of_digits(p) == walk);
	return 0;
}
