# SPDX-License-Identifier: MIT
# Toolchain file for the browser page: Debian's emscripten (package
# emscripten, /usr/share/emscripten). The programs build with the SSE2
# forms on WebAssembly SIMD128, which emscripten maps from the SSE2
# intrinsics (the AVX2 forms have no such mapping); with
# SJISCAST_WEB_SIMD128=OFF they build with the portable byte searches.
#
#   NODE_PATH=/usr/share/nodejs cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
#   NODE_PATH=/usr/share/nodejs cmake --build build-web --target web_page
#
# emcc runs node with modules that Debian keeps in /usr/share/nodejs, so
# both steps need NODE_PATH; the native build's web_page step sets it.
set(SJISCAST_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten lies")
include(${SJISCAST_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

option(SJISCAST_WEB_SIMD128 "Build the page's programs with the SSE2 forms on WebAssembly SIMD128" ON)
if(SJISCAST_WEB_SIMD128)
  set(SJISCAST_PORTABLE OFF CACHE BOOL "Use only the portable byte searches, not SSE2" FORCE)
  if(NOT CMAKE_CXX_FLAGS_INIT MATCHES "-msimd128")	# the file is read more than once
    string(APPEND CMAKE_CXX_FLAGS_INIT " -msimd128 -msse2")
  endif()
else()
  set(SJISCAST_PORTABLE ON CACHE BOOL "Use only the portable byte searches, not SSE2" FORCE)
endif()
