// SPDX-License-Identifier: MIT
// The portable form of the steps' operations: a plain loop over the bytes,
// the reference that the other forms are held to.

#ifndef COMMON_STEP_OPS_PORTABLE_H
#define COMMON_STEP_OPS_PORTABLE_H

#include <cstring>

namespace portable_steps {

// The N bytes at p for which test(byte, place) holds.
template <std::size_t N, typename Test> inline std::uint64_t mask_of(const unsigned char *p, Test test)
{
	// N may be at most 64, the bits the mask has.
	std::uint64_t mask = 0;
	// The test's result is widened before the shift; as an int it could not be moved to the places
	// from 32 on.
	for (std::size_t i = 0; i < N; i++)
		mask |= static_cast<std::uint64_t>(test(p[i], i)) << i;
	return mask;
}

// The 64 bytes at p for which test(byte, the byte behind it) holds.
template <typename Test> inline std::uint64_t pair_mask_of(const unsigned char *p, Test test)
{
	// The last turn reads p[64], one byte behind the step, which must be readable too.
	std::uint64_t mask = 0;
	for (std::size_t i = 0; i < WIDE_STEP; i++)
		mask |= static_cast<std::uint64_t>(test(p[i], p[i + 1])) << i;
	return mask;
}

// The values between the two ranges, A0 to DF, are not lead bytes, nor are 80 and FD to FF. It
// judges the value alone: a second byte of a pair may have such a value too.
inline bool is_lead_value(unsigned char b)
{
	return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline bool is_escaped(unsigned char b)
{
	return b == '<' || b == '>' || b == '&';
}

} // namespace portable_steps

template <> inline unsigned find32<PORTABLE_FORM>(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
	// Only bits 0 to 31 can be set with N as STEP, so narrowing the mask loses nothing. The same
	// holds for the other steps of 32.
	return static_cast<unsigned>(portable_steps::mask_of<STEP>(
	    p, [=](unsigned char x, std::size_t) { return x <= low || x == a || x == b; }));
}

template <>
inline unsigned copy32_and_find<PORTABLE_FORM>(const unsigned char *p, unsigned char *to, unsigned char low,
					       unsigned char a, unsigned char b)
{
	// memcpy needs the two ranges not to overlap. The search then reads the bytes at p, not the
	// copy.
	std::memcpy(to, p, STEP);
	return find32<PORTABLE_FORM>(p, low, a, b);
}

template <> inline unsigned equal32<PORTABLE_FORM>(const unsigned char *p, unsigned char b)
{
	return static_cast<unsigned>(
	    portable_steps::mask_of<STEP>(p, [=](unsigned char x, std::size_t) { return x == b; }));
}

template <> inline unsigned pairs32<PORTABLE_FORM>(const unsigned char *p, unsigned char x, unsigned char y)
{
	// Even and odd count from p, not from the address. Each byte is tested alone: with x 81 and y
	// 40, a 40 at place 1 sets bit 1 whatever place 0 holds.
	return static_cast<unsigned>(portable_steps::mask_of<STEP>(
	    p, [=](unsigned char c, std::size_t i) { return c == (i % 2 == 0 ? x : y); }));
}

template <> inline unsigned range32<PORTABLE_FORM>(const unsigned char *p, unsigned char lo, unsigned char hi)
{
	// Both ends belong to the range; with lo equal to hi it finds that one value.
	return static_cast<unsigned>(portable_steps::mask_of<STEP>(
	    p, [=](unsigned char x, std::size_t) { return x >= lo && x <= hi; }));
}

template <> inline unsigned leads32<PORTABLE_FORM>(const unsigned char *p)
{
	return static_cast<unsigned>(portable_steps::mask_of<STEP>(
	    p, [](unsigned char x, std::size_t) { return portable_steps::is_lead_value(x); }));
}

template <> inline unsigned escapes32<PORTABLE_FORM>(const unsigned char *p)
{
	return static_cast<unsigned>(portable_steps::mask_of<STEP>(
	    p, [](unsigned char x, std::size_t) { return portable_steps::is_escaped(x); }));
}

template <> inline unsigned high32<PORTABLE_FORM>(const unsigned char *p)
{
	return static_cast<unsigned>(
	    portable_steps::mask_of<STEP>(p, [](unsigned char x, std::size_t) { return x >= 0x80; }));
}

template <>
inline std::uint64_t find64<PORTABLE_FORM>(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b)
{
	return portable_steps::mask_of<WIDE_STEP>(
	    p, [=](unsigned char x, std::size_t) { return x <= low || x == a || x == b; });
}

template <> inline std::uint64_t equal64<PORTABLE_FORM>(const unsigned char *p, unsigned char b)
{
	return portable_steps::mask_of<WIDE_STEP>(p, [=](unsigned char x, std::size_t) { return x == b; });
}

template <> inline std::uint64_t high64<PORTABLE_FORM>(const unsigned char *p)
{
	return portable_steps::mask_of<WIDE_STEP>(p, [](unsigned char x, std::size_t) { return x >= 0x80; });
}

template <> inline std::uint64_t leads64<PORTABLE_FORM>(const unsigned char *p)
{
	return portable_steps::mask_of<WIDE_STEP>(
	    p, [](unsigned char x, std::size_t) { return portable_steps::is_lead_value(x); });
}

template <> inline std::uint64_t escapes64<PORTABLE_FORM>(const unsigned char *p)
{
	return portable_steps::mask_of<WIDE_STEP>(
	    p, [](unsigned char x, std::size_t) { return portable_steps::is_escaped(x); });
}

template <> inline std::uint64_t followed64<PORTABLE_FORM>(const unsigned char *p, unsigned char x, unsigned char y)
{
	// The bit stands at x, not at y. An x at place 63 with y at p[64] sets bit 63, while a y at
	// place 0 is not looked at as one.
	return portable_steps::pair_mask_of(p, [=](unsigned char c, unsigned char next) { return c == x && next == y; });
}

template <> inline std::uint64_t line_stops64<PORTABLE_FORM>(const unsigned char *p, bool escapes)
{
	return portable_steps::mask_of<WIDE_STEP>(p, [=](unsigned char x, std::size_t) {
		// NUL, LF and CR stop the line whatever escapes says; it only adds the three others.
		return x == 0x0A || x == 0x0D || x == 0 || (escapes && portable_steps::is_escaped(x));
	});
}

template <> inline bool has_odd_line_byte64<PORTABLE_FORM>(const unsigned char *p)
{
	return portable_steps::pair_mask_of(p, [](unsigned char x, unsigned char next) {
		       // The two sides differ when a CR lacks its line feed or a line feed lacks its CR.
		       // In "a CR LF b" they are equal at every byte; in "a LF b" they differ at the a. A
		       // line feed at place 0 goes untested, as the byte in front of it is outside the
		       // step.
		       return x == 0 || (x == 0x0D) != (next == 0x0A);
	       }) != 0;
}

template <>
inline void blend3_64<PORTABLE_FORM>(unsigned char *o, const unsigned char *p, std::uint64_t m1, unsigned char b1,
				     std::uint64_t m2, unsigned char b2, std::uint64_t m3, unsigned char b3)
{
	// Each byte is read before its place is written, so o may be p itself.
	for (unsigned i = 0; i < WIDE_STEP; i++) {
		unsigned char b = p[i];
		// The masks are tried in turn and a later one overrides an earlier, which matters only if
		// they overlap.
		b = (m1 >> i & 1) != 0 ? b1 : b;
		b = (m2 >> i & 1) != 0 ? b2 : b;
		o[i] = (m3 >> i & 1) != 0 ? b3 : b;
	}
}

template <> inline void blend1_64<PORTABLE_FORM>(unsigned char *o, const unsigned char *p, std::uint64_t m, unsigned char b)
{
	// The two empty masks choose no byte, so their byte values of 0 are never written.
	blend3_64<PORTABLE_FORM>(o, p, 0, 0, 0, 0, m, b);
}

#endif
