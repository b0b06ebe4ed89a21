# SPDX-License-Identifier: MIT
# Writes sjiscast.html: page.html with its style, its script and the
# worker's script (emscripten's glue, the module inside it, then
# worker.js) put in place, so that the page is one file that needs
# nothing beside it.
#
#   cmake -DSOURCE_DIR=web -DMODULE=sjiscast-module.js -DOUTPUT=sjiscast.html -P write_page.cmake
file(READ ${SOURCE_DIR}/page.html page)
file(READ ${SOURCE_DIR}/page.css style)
file(READ ${SOURCE_DIR}/page.js script)
file(READ ${MODULE} glue)
file(READ ${SOURCE_DIR}/worker.js worker)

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

foreach(mark STYLE SCRIPT WORKER)
  string(FIND "${page}" "@${mark}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no @${mark}@")
  endif()
endforeach()
# The worker's script goes in last, so that nothing in it is taken for a
# mark.
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@WORKER@" "${glue}\n${worker}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
