// SPDX-License-Identifier: MIT
// The byte searches on arbitrary bytes: what a build uses agrees with the
// portable forms and with a plain walk.
//
// Input: five bytes to find, then the bytes to search.

#include <cstring>
#include <vector>

#include "common/byte_search.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 5)
		return 0;
	const unsigned char *set = data;
	std::vector<unsigned char> buffer(data + 5, data + size);
	buffer.resize(buffer.size() + 64);	// slack, as the blocks have
	const unsigned char *p = buffer.data();
	const unsigned char *end = p + (size - 5);

	const unsigned char *found = find_first_of5(p, end, set[0], set[1], set[2], set[3], set[4]);
	const unsigned char *walk = p;
	while (walk < end && std::memchr(set, *walk, 5) == nullptr)
		walk++;
	FUZZ_CHECK(found == walk);
	FUZZ_CHECK(found == find_first_of5_portable(p, end, set[0], set[1], set[2], set[3], set[4]));
	FUZZ_CHECK(span_of_byte(p, end, set[0]) == span_of_byte_portable(p, end, set[0]));
	FUZZ_CHECK(span_of_digits(p, end) == span_of_digits_portable(p, end));
	FUZZ_CHECK(span_of_pair(p, end, set[0], set[1]) == span_of_pair_portable(p, end, set[0], set[1]));
	if (end - p >= 32) {
		std::size_t plain = 0;
		while (plain < 32 && p[plain] < 0x80 && p[plain] > '\r' && p[plain] != ',' && p[plain] != '"')
			plain++;
		FUZZ_CHECK(span_of_plain32(p) == plain);
	}
	if (end - p >= 32) {
		unsigned char copy[32];
		unsigned mask = copy32_and_find(p, copy, set[0], set[1]);
		FUZZ_CHECK(std::memcmp(copy, p, 32) == 0);
		for (int i = 0; i < 32; i++)
			FUZZ_CHECK(((mask >> i) & 1) == (p[i] <= set[0] || p[i] == set[1]));
		FUZZ_CHECK(mask == copy32_and_find_portable(p, copy, set[0], set[1]));
	}
	return 0;
}
