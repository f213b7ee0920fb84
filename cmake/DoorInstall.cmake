# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it:
#   bin/                        skriblet, skriblet-board (the board tool), skriblet-wall
#   share/man/man1/             their man pages
#   share/skriblet/             the default string table (STRS1.DAT), screens and settings
#   share/doc/skriblet/         the README and the sample board's sources

include(GNUInstallDirs)

install(TARGETS skriblet boardfile skriblet-wall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(page skriblet skriblet-board skriblet-wall)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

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

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# sample/board and sample/door32 are made from these sources by scripts/run-sample-door.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/sample
        PATTERN board EXCLUDE PATTERN door32 EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skriblet)
set(CPACK_PACKAGE_CONTACT "skriblet sysops <skriblet@localhost>")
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
find_program(DOOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(DOOR_FILE_COMMAND file)
if(DOOR_DPKG_SHLIBDEPS AND DOOR_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libtinfo6, libtelnet2")
endif()
include(CPack)

# The files a board needs to share its wall with others (README: Sharing the wall).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
