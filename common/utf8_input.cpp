// SPDX-License-Identifier: MIT

#include "common/utf8_input.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The validation's rule for a sequence's first byte: how many bytes the
// sequence has, the range of its second byte (which rules out overlong
// forms, surrogates and code points past U+10FFFF: E0 A0-BF, ED 80-9F,
// F0 90-BF, F4 80-8F, else 80-BF), and a mask and value that its third
// and fourth bytes must match in the four bytes loaded as a little-endian
// number (a continuation byte each, 10xxxxxx). ASCII passes every test;
// a byte that begins no sequence (a continuation byte, C0, C1, F5-FF)
// fails the mask, which it can never match.
struct LeadRule {
	std::uint32_t mask;
	std::uint32_t value;
	unsigned char length;
	unsigned char low;	// the second byte's least value
	unsigned char span;	// and how far above it it may go
};

constexpr std::uint32_t THIRD_CONTINUES = 0x00C00000;	// byte 3's top two bits
constexpr std::uint32_t FOURTH_CONTINUES = 0xC0000000;

constexpr LeadRule lead_rule(unsigned b)
{
	if (b < 0x80)
		return {0, 0, 1, 0, 0xFF};
	if (b >= 0xC2 && b <= 0xDF)
		return {0, 0, 2, 0x80, 0x3F};
	if (b >= 0xE0 && b <= 0xEF) {
		unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
		unsigned char high = b == 0xED ? 0x9F : 0xBF;
		return {THIRD_CONTINUES, 0x00800000, 3, low, static_cast<unsigned char>(high - low)};
	}
	if (b >= 0xF0 && b <= 0xF4) {
		unsigned char low = b == 0xF0 ? 0x90 : 0x80;
		unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
		return {THIRD_CONTINUES | FOURTH_CONTINUES, 0x80800000, 4, low, static_cast<unsigned char>(high - low)};
	}
	return {0, 1, 1, 0, 0};	// (w & 0) is never 1
}

constexpr std::array<LeadRule, 256> make_lead_rules()
{
	std::array<LeadRule, 256> rules{};
	for (unsigned b = 0; b < 256; b++)
		rules[b] = lead_rule(b);
	return rules;
}

constexpr std::array<LeadRule, 256> LEAD_RULES = make_lead_rules();

// Four or eight bytes as a little-endian number, as the programs' targets
// (x86-64, WebAssembly) store them.
inline std::uint32_t load32(const unsigned char *p)
{
	std::uint32_t w;
	std::memcpy(&w, p, sizeof w);
	return w;
}

inline std::uint64_t load64(const unsigned char *p)
{
	std::uint64_t w;
	std::memcpy(&w, p, sizeof w);
	return w;
}

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

// From an ASCII byte to the first byte of 0x80 or more, or to the end:
// 16 bytes a step, which may read up to 15 bytes past the end. (Steps of
// 32 bytes cost more on text whose ASCII comes in short runs, as the
// numbers, commas and line ends in Japanese text do.)
inline const unsigned char *past_ascii(const unsigned char *at, const unsigned char *end)
{
	for (;;) {
		std::uint64_t a = load64(at) & HIGH_BITS, b = load64(at + 8) & HIGH_BITS;
		if ((a | b) != 0) {
			unsigned ascii = a != 0 ? __builtin_ctzll(a) / 8 : 8 + __builtin_ctzll(b) / 8;
			return at + ascii < end ? at + ascii : end;
		}
		at += 16;
		if (at >= end)
			return end;
	}
}

// Whether the four bytes at a sequence's start, loaded, begin with a valid
// sequence by the rule of the first (which the caller made sure fits in
// front of the end).
inline bool begins_valid(std::uint32_t w, const LeadRule &rule)
{
	return (w & rule.mask) == rule.value && static_cast<unsigned char>((w >> 8) - rule.low) <= rule.span;
}

// Whether four bytes loaded begin with a valid sequence of three: E0-EF
// and two continuation bytes, but neither E0 80-9F (overlong) nor ED A0-BF
// (a surrogate), told apart by the first byte's low half and bit 5 of the
// second.
inline bool begins_three_byte_sequence(std::uint32_t w)
{
	std::uint32_t telling = w & 0x200F;
	return (w & 0x00C0C0F0) == 0x008080E0 && telling != 0x0000 && telling != 0x200D;
}

// Over a run of three-byte sequences (kana, kanji, full-width forms) from
// `at`: each step is three bytes, not a length from the table, so it waits
// for no load, and the next sequence's loads go with this one's checks.
inline const unsigned char *past_three_byte_run(const unsigned char *at, const unsigned char *end)
{
	if (end - at < 3)
		return at;
	for (const unsigned char *last = end - 3; at <= last && begins_three_byte_sequence(load32(at));)
		at += 3;
	return at;
}

// What the bytes at a sequence's start make, as a browser's decoder reads
// them, carriage returns after the first byte dropped: a whole sequence
// (its bytes, without the carriage returns), a maximal subpart of an
// ill-formed one (a byte that begins none, or a good beginning up to the
// byte that does not fit, which is not taken), or the beginning of one
// that the end cuts. `taken` counts the carriage returns dropped too.
enum class SequenceKind { whole, ill_formed, cut };
struct Sequence {
	SequenceKind kind;
	std::size_t taken;
	unsigned char bytes[4];
	unsigned length;
};

Sequence read_sequence(const unsigned char *p, const unsigned char *end)
{
	Sequence s{SequenceKind::whole, 1, {p[0]}, 1};
	if (p[0] < 0x80)
		return s;
	const LeadRule &rule = LEAD_RULES[p[0]];
	unsigned needed = rule.length - 1u;	// continuation bytes
	if (needed == 0) {
		s.kind = SequenceKind::ill_formed;	// a byte that begins no sequence
		return s;
	}
	unsigned char low = rule.low, high = static_cast<unsigned char>(rule.low + rule.span);
	const unsigned char *q = p + 1;
	while (s.length <= needed) {
		while (q < end && *q == '\r')
			q++;
		if (q == end || *q < low || *q > high) {
			s.kind = q == end ? SequenceKind::cut : SequenceKind::ill_formed;
			break;
		}
		s.bytes[s.length++] = *q++;
		low = 0x80, high = 0xBF;
	}
	s.taken = static_cast<std::size_t>(q - p);
	return s;
}

constexpr unsigned char REPLACEMENT_UTF8[3] = {0xEF, 0xBF, 0xBD};

}	// namespace

std::size_t valid_utf8_prefix_portable(const unsigned char *p, std::size_t n)
{
	const unsigned char *at = p, *end = p + n;
	while (at < end) {
		if (*at < 0x80) {
			at = past_ascii(at, end);
			continue;
		}
		const unsigned char *run_end = past_three_byte_run(at, end);
		if (run_end != at) {
			at = run_end;
			continue;
		}
		const LeadRule &rule = LEAD_RULES[*at];
		if (rule.length > static_cast<std::size_t>(end - at) || !begins_valid(load32(at), rule))
			break;	// ill-formed, or cut by the end
		at += rule.length;
	}
	return static_cast<std::size_t>(at - p);
}

std::size_t repair_utf8(const unsigned char *from, std::size_t n, bool ends_input, unsigned char *to,
			std::size_t room, std::size_t *taken, std::size_t *replaced)
{
	std::size_t at = 0, written = 0;
	while (at < n && room - written >= UTF8_REPAIR_STEP) {
		Sequence s = read_sequence(from + at, from + n);
		if (s.kind == SequenceKind::cut && !ends_input)
			break;	// the rest comes with the next input
		if (s.kind == SequenceKind::whole) {
			std::memcpy(to + written, s.bytes, s.length);
			written += s.length;
		} else {
			std::memcpy(to + written, REPLACEMENT_UTF8, sizeof REPLACEMENT_UTF8);
			written += sizeof REPLACEMENT_UTF8;
			++*replaced;
		}
		at += s.taken;
	}
	*taken = at;
	return written;
}

bool looks_like_utf8(const unsigned char *p, std::size_t n, bool cut)
{
	bool kana_like = false;	// a whole sequence of three or four bytes seen
	for (const unsigned char *at = p, *end = p + n; at < end;) {
		Sequence s = read_sequence(at, end);
		if (s.kind != SequenceKind::whole)
			return s.kind == SequenceKind::cut && cut && kana_like;
		kana_like = kana_like || s.length >= 3;
		at += s.taken;
	}
	return kana_like;
}
