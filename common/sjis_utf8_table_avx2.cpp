// SPDX-License-Identifier: MIT
// The converter's table of entries with the pairs made by AVX2, for the
// processors that have it.

#include "common/sjis_utf8_entries.h"

#ifdef SJISCAST_HAVE_AVX2
#include <immintrin.h>

namespace {

using namespace sjis_utf8;

// The entries of the pairs with AVX2: the lead bytes' entries of a second
// byte lie side by side, so eight at a time, from eight code points
// gathered from their rows of the table, each made into three UTF-8 bytes
// at once and stored where it has three; the few pairs of fewer go one by
// one. The lead bytes go in eight groups of eight, 81-A0 and E0-FF, whose
// lanes that are no lead byte are left as they are. A gather loads four
// bytes, two code points, so that no load reaches past either end of the
// table: each lane loads its code point as the second of the two, and at
// a row's first place as the first.
struct LeadGroup {
	unsigned first;	// the group's first byte
	__m256i leads;	// the lanes that are lead bytes
	__m256i rows;	// where their rows begin in the table (the last row's for the others)
};

[[gnu::target("avx2")]] LeadGroup lead_group(unsigned first)
{
	const __m256i firsts =
	    _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
	const __m256i leads =
	    _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(0xA0), firsts),
			    _mm256_and_si256(_mm256_cmpgt_epi32(firsts, _mm256_set1_epi32(0xDF)),
					     _mm256_cmpgt_epi32(_mm256_set1_epi32(0xFD), firsts)));
	const __m256i rows = _mm256_min_epi32(_mm256_sub_epi32(firsts, _mm256_set1_epi32(first < 0xA0 ? 0x81 : 0xC1)),
					      _mm256_set1_epi32(59));
	return {first, leads, _mm256_mullo_epi32(rows, _mm256_set1_epi32(188))};
}

[[gnu::target("avx2")]] void set_group_pairs(const LeadGroup &group, unsigned second, unsigned place)
{
	const int back = place > 0 ? 1 : 0;
	const __m256i at = _mm256_add_epi32(group.rows, _mm256_set1_epi32(static_cast<int>(place) - back));
	const __m256i c = _mm256_and_si256(
	    _mm256_srl_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int *>(SJIS_PAIR_CODE_POINTS), at, 2),
			     _mm_cvtsi32_si128(16 * back)),
	    _mm256_set1_epi32(0xFFFF));
	const __m256i utf8 =
	    _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(c, 12),
					    _mm256_and_si256(_mm256_slli_epi32(c, 2), _mm256_set1_epi32(0x3F00))),
			    _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(c, _mm256_set1_epi32(0x3F)), 16),
					    _mm256_set1_epi32(static_cast<int>(0xA38080E0u))));
	const __m256i three = _mm256_and_si256(group.leads, _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7FF)));
	__m256i *entries = reinterpret_cast<__m256i *>(utf8_of[index_of(group.first, second)]);
	_mm256_storeu_si256(entries, _mm256_blendv_epi8(_mm256_loadu_si256(entries), utf8, three));
	const __m256i fewer =
	    _mm256_andnot_si256(three, _mm256_andnot_si256(_mm256_cmpeq_epi32(c, _mm256_setzero_si256()), group.leads));
	unsigned others = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fewer)));
	if (others != 0) {
		alignas(32) std::uint32_t points[8];
		_mm256_store_si256(reinterpret_cast<__m256i *>(points), c);
		for (; others != 0; others &= others - 1) {
			const unsigned lane = static_cast<unsigned>(__builtin_ctz(others));
			set_entry(group.first + lane, second, points[lane], 2);
		}
	}
}

[[gnu::target("avx2")]] void set_pairs_avx2()
{
	LeadGroup groups[8];
	for (unsigned g = 0; g < 8; g++)
		groups[g] = lead_group(g < 4 ? 0x81 + 8 * g : 0xE0 + 8 * (g - 4));
	for (unsigned second = 0x40; second < 0xFD; second++) {
		if (second == 0x7F)
			continue;
		const unsigned place = second - (second < 0x7F ? 0x40u : 0x41u);
		for (const LeadGroup &group : groups)
			set_group_pairs(group, second, place);
	}
}

} // namespace

void prepare_sjis_to_utf8_avx2()
{
	prepare_entries_but_pairs();
	set_pairs_avx2();
}
#endif
