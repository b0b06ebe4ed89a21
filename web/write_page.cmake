# SPDX-License-Identifier: MIT
# Writes sjiscast.html: page.html with its style, its script, the
# worker's script (emscripten's glue, then worker.js) and the module,
# gzipped and in base64, put in place, so that the page is one file that
# needs nothing beside it.
#
#   cmake -DSOURCE_DIR=web -DMODULE=sjiscast-module.js -DWASM=sjiscast-module.wasm -DOUTPUT=sjiscast.html -P write_page.cmake
cmake_policy(SET CMP0053 NEW)	# @NAME@ in a string is text, not a variable
file(READ ${SOURCE_DIR}/page.html page)
file(READ ${SOURCE_DIR}/page.css style)
file(READ ${SOURCE_DIR}/page.js script)
file(READ ${MODULE} glue)
file(READ ${SOURCE_DIR}/worker.js worker)

# gzip without a name or a time, so that the same module makes the same
# page.
execute_process(COMMAND gzip -9 -n -c ${WASM} OUTPUT_FILE ${OUTPUT}.wasm.gz RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND base64 -w 0 ${OUTPUT}.wasm.gz OUTPUT_VARIABLE module RESULT_VARIABLE failed)
endif()
file(REMOVE ${OUTPUT}.wasm.gz)
if(failed)
  message(FATAL_ERROR "gzip and base64 could not pack ${WASM}")
endif()

# Each script lies inside a <script> element, where HTML ends it at the
# first "</script" and takes "<!--" as a comment's start.
foreach(part glue worker script)
  string(TOLOWER "${${part}}" lower)
  foreach(mark "</script" "<!--")
    string(FIND "${lower}" "${mark}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${part} script holds ${mark}, which would end its element early")
    endif()
  endforeach()
endforeach()

foreach(mark STYLE SCRIPT WORKER PROGRAMS)
  string(FIND "${page}" "@${mark}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no @${mark}@")
  endif()
endforeach()
# The worker's script goes in last, so that nothing in it is taken for a
# mark.
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@PROGRAMS@" "${module}" page "${page}")
string(REPLACE "@WORKER@" "${glue}\n${worker}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
