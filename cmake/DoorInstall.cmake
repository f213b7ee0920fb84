# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it:
#   bin/                        skriblet, skriblet-board (the board tool), skriblet-wall
#   share/man/man1/             their man pages
#   share/skriblet/             the default string table (STRS1.DAT), screens and settings
#   share/doc/skriblet/         the README, copyright, changelog.gz, the sample
#                               board's sources and examples/door32-launcher

include(GNUInstallDirs)

install(TARGETS skriblet boardfile skriblet-wall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages and the changelog go in compressed, as Debian keeps them; gzip -n
# leaves the time out, so that the same sources give the same package.
find_program(DOOR_GZIP gzip REQUIRED)
set(compressed_docs "")
function(door_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${DOOR_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  set(compressed_docs ${compressed_docs} ${output} PARENT_SCOPE)
endfunction()
foreach(page skriblet skriblet-board skriblet-wall)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  door_gzip(${PROJECT_BINARY_DIR}/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# A native package's changelog.gz is in Debian's form, made from CHANGELOG.md.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/share/changelog
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${PROJECT_BINARY_DIR}/share/changelog -DPACKAGE=${PROJECT_NAME}
          -DMAINTAINER=${SKRIBLET_MAINTAINER} -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  VERBATIM)
door_gzip(${PROJECT_BINARY_DIR}/share/changelog ${PROJECT_BINARY_DIR}/share/changelog.gz)
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

# The string table of language 1, written from its text form by the board tool.
# Ninja makes an output's directory itself; Makefiles do not.
set(default_strings ${PROJECT_BINARY_DIR}/share/STRS1.DAT)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/share)
add_custom_command(OUTPUT ${default_strings}
  COMMAND boardfile write strings ${PROJECT_SOURCE_DIR}/sample/STRS1.txt ${default_strings}
  DEPENDS boardfile ${PROJECT_SOURCE_DIR}/sample/STRS1.txt
  COMMENT "Writing the default string table")
add_custom_target(default_string_table ALL DEPENDS ${default_strings})
install(FILES ${default_strings} ${PROJECT_SOURCE_DIR}/sample/SKRIBLET.INI
        DESTINATION ${CMAKE_INSTALL_DATADIR}/skriblet)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/text/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skriblet/text)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/share/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The launcher a board that writes DOOR32.SYS would be, for trying the door
# by hand, and what makes a sample board or door directory of ../sample.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/door32-launcher
                 ${PROJECT_SOURCE_DIR}/scripts/make-sample-board
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# sample/board and sample/door32 are made from these sources by scripts/run-sample-door.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/sample
        PATTERN board EXCLUDE PATTERN door32 EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skriblet)
set(CPACK_PACKAGE_CONTACT "${SKRIBLET_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wall of one-line contributions: a door for the dESiRE BBS")
# The extended description, one string: CPack puts the summary above it and
# indents its lines (separate arguments would join with ";").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Callers of the board see a framed wall of the last 15 one-line\n\
contributions and may add one of their own. With a tool for the\n\
board's record files and one for the wall.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The door loads terminfo and libtelnet only when a console or a telnet line
# needs them, out of dpkg-shlibdeps' sight: their packages are named here, as
# it named them while they were linked.
set(door_loaded_packages "libtelnet2, libtinfo6 (>= 6)")
find_program(DOOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(DOOR_FILE_COMMAND file)
if(DOOR_DPKG_SHLIBDEPS AND DOOR_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${door_loaded_packages}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, ${door_loaded_packages}")
endif()
include(CPack)

# The files a board needs to share its wall with others (README: Sharing the wall).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
