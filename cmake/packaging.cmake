# SPDX-License-Identifier: MIT
# Installation and packages. On Unix: the programs, their manual pages,
# compressed as Debian wants them, and the license, the README, a Debian
# copyright file, the changelog and the examples to try under
# share/doc/sjiscast; `cpack` makes sjiscast_VERSION_amd64.deb. For
# Windows: both .exe, the README, the license and the manual pages as HTML
# at the top of the zip that `cpack` makes, sjiscast-VERSION-win64.zip,
# and the examples in its folder examples.

set(example_inputs examples/sales.prm examples/sales.csv examples/export.prm examples/export.csv
                   examples/notice.txt)

if(WIN32)
  install(TARGETS gridcast pagecast RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${example_inputs} DESTINATION examples)
  find_program(MANDOC mandoc)
  find_program(GROFF groff)
  foreach(page gridcast pagecast)
    set(html ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.html)
    if(MANDOC)
      set(render ${MANDOC} -Thtml ${CMAKE_CURRENT_SOURCE_DIR}/man/${page}.1)
    elseif(GROFF)
      set(render ${GROFF} -mdoc -Thtml ${CMAKE_CURRENT_SOURCE_DIR}/man/${page}.1)
    else()
      message(WARNING "Neither mandoc nor groff: the zip will lack the manual pages")
      continue()
    endif()
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${render} > ${html}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${page}.1
      VERBATIM)
    list(APPEND manual_pages ${html})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
  install(FILES ${manual_pages} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME sjiscast-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  install(TARGETS gridcast pagecast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES LICENSE README.md packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${example_inputs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  # Manual pages and the changelog go in compressed, without a time stamp.
  find_program(GZIP gzip)
  configure_file(packaging/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
  set(compressed)
  foreach(source man/gridcast.1 man/pagecast.1 ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
    get_filename_component(name ${source} NAME)
    get_filename_component(source ${source} ABSOLUTE)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    if(GZIP)
      add_custom_command(OUTPUT ${gz}
        COMMAND ${GZIP} -9 -n -c ${source} > ${gz}
        DEPENDS ${source}
        VERBATIM)
      list(APPEND compressed ${gz})
    endif()
  endforeach()
  if(GZIP)
    add_custom_target(compressed_pages ALL DEPENDS ${compressed})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/gridcast.1.gz
                  ${CMAKE_CURRENT_BINARY_DIR}/packaging/pagecast.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    install(FILES man/gridcast.1 man/pagecast.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

set(CPACK_PACKAGE_NAME sjiscast)
set(CPACK_PACKAGE_VENDOR "the sjiscast authors")
set(CPACK_PACKAGE_CONTACT "the sjiscast authors <sjiscast@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filters from Shift-JIS text and CSV to HTML")
set(CPACK_PACKAGE_DESCRIPTION "gridcast turns comma-separated Shift-JIS records into one HTML table
whose cells have fixed widths; pagecast turns Shift-JIS text into an HTML
page that keeps its line breaks and runs of spaces.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
