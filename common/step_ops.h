// SPDX-License-Identifier: MIT
// The small vector operations that every wide step is made of, one set for
// each form (cpu_form.h). Each compares the bytes of a step at p at once and
// returns a mask of those that match, bit i for byte i: a step of 32 bytes
// (STEP) for the exact passes, the fast loop and the converter, a step of
// 64 for gridcast's block marks and pagecast's line steps. A kernel is
// written once over these, as a template on the form, and each form's
// operations stand in a header of their own: the portable form, the
// reference that the unit tests hold the others to, then SSE2 and AVX2. An
// AVX2 operation is inlined only into a function that is itself compiled
// for AVX2: a form's entry point, marked so and flattened.
//
// The bytes a step compares must be readable: the text streams' blocks
// have slack behind their data for it, and a step that runs past the data
// meets the stop byte (NUL) there first.

#ifndef COMMON_STEP_OPS_H
#define COMMON_STEP_OPS_H

#include <cstddef>
#include <cstdint>

#include "common/cpu_form.h"

constexpr std::size_t STEP = 32;	// bytes a wide step of the exact passes compares, and copies, at once
constexpr std::size_t WIDE_STEP = 64;	// bytes a step of the block marks and the line steps compares

// Steps of 32 bytes.

// Bytes at most `low`, or equal to a or b. An "at most" takes NUL, LF and
// CR (and the few other control bytes, which the caller passes over) in
// one comparison.
template <CpuForm form> unsigned find32(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b);
// Copies the STEP bytes at p to `to` (which may hold STEP bytes) and
// returns find32's mask of them: a copy and a search in one step.
template <CpuForm form>
unsigned copy32_and_find(const unsigned char *p, unsigned char *to, unsigned char low, unsigned char a,
			 unsigned char b);
// Bytes equal to b.
template <CpuForm form> unsigned equal32(const unsigned char *p, unsigned char b);
// Bytes that match the pattern x y x y ...: x at the even places, y at the
// odd ones.
template <CpuForm form> unsigned pairs32(const unsigned char *p, unsigned char x, unsigned char y);
// Bytes from lo to hi.
template <CpuForm form> unsigned range32(const unsigned char *p, unsigned char lo, unsigned char hi);
// Bytes with the value of a Shift-JIS lead byte: 81-9F and E0-FC.
template <CpuForm form> unsigned leads32(const unsigned char *p);
// Bytes that a page for today's browsers writes as entities: <, > and &.
template <CpuForm form> unsigned escapes32(const unsigned char *p);
// Bytes of 0x80 or more.
template <CpuForm form> unsigned high32(const unsigned char *p);

// Steps of 64 bytes.

template <CpuForm form> std::uint64_t find64(const unsigned char *p, unsigned char low, unsigned char a, unsigned char b);
template <CpuForm form> std::uint64_t equal64(const unsigned char *p, unsigned char b);
template <CpuForm form> std::uint64_t high64(const unsigned char *p);
template <CpuForm form> std::uint64_t leads64(const unsigned char *p);
template <CpuForm form> std::uint64_t escapes64(const unsigned char *p);
// Bytes equal to x with y right behind them; reads the byte behind the step.
template <CpuForm form> std::uint64_t followed64(const unsigned char *p, unsigned char x, unsigned char y);
// The bytes that end or break a line: NUL, LF and CR, and with `escapes`
// <, > and & too.
template <CpuForm form> std::uint64_t line_stops64(const unsigned char *p, bool escapes);
// Whether the step holds a NUL, a CR that is not right before a line feed,
// or from its second byte to the byte behind it a line feed that is not
// right behind a CR: anything but the bytes of lines that end in CR LF.
template <CpuForm form> bool has_odd_line_byte64(const unsigned char *p);
// The 64 bytes at p to o, the bytes of each mask set to its byte; the
// masks do not overlap. blend1_64 sets one mask's bytes.
template <CpuForm form>
void blend3_64(unsigned char *o, const unsigned char *p, std::uint64_t m1, unsigned char b1, std::uint64_t m2,
	       unsigned char b2, std::uint64_t m3, unsigned char b3);
template <CpuForm form> void blend1_64(unsigned char *o, const unsigned char *p, std::uint64_t m, unsigned char b);

#include "common/step_ops_portable.h"
#ifdef SJISCAST_HAVE_SSE2
#include "common/step_ops_sse2.h"
#endif
#ifdef SJISCAST_HAVE_AVX2
#include "common/step_ops_avx2.h"
#endif

#endif
