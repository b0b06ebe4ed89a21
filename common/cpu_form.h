// SPDX-License-Identifier: MIT
// The forms a wide step can take on this build and this processor. Every
// build has the portable form; an x86-64 build has SSE2, which a build for
// the web compiles to WebAssembly's SIMD128 through emscripten's SSE2
// headers; an x86-64 build for a processor of its own also has AVX2, which
// runs only where the processor has it. Each program chooses its form once,
// at start (widest_cpu_form), and hands what it chose to its scanners and
// its writer; nothing else asks the processor.

#ifndef COMMON_CPU_FORM_H
#define COMMON_CPU_FORM_H

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(SJISCAST_PORTABLE)
#define SJISCAST_HAVE_SSE2 1
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(__EMSCRIPTEN__)
#define SJISCAST_HAVE_AVX2 1
#endif
#endif

enum CpuForm : unsigned char { PORTABLE_FORM, SSE2_FORM, AVX2_FORM };

// The form that every processor the build runs on has: what the steps that
// are not chosen at start use (the exact passes, the fast loop, --measure).
#ifdef SJISCAST_HAVE_SSE2
constexpr CpuForm BASE_FORM = SSE2_FORM;
#else
constexpr CpuForm BASE_FORM = PORTABLE_FORM;
#endif

// Whether the build has the form and the processor runs it. A build with
// SJISCAST_NO_AVX2 never runs AVX2.
bool cpu_form_available(CpuForm form);

// The widest form available: what a run uses.
CpuForm widest_cpu_form();

#endif
