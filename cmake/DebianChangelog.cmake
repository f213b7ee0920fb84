# cmake -DSOURCE=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name -DMAINTAINER="Name <address>"
#       -P DebianChangelog.cmake
# Writes the changelog in Debian's form, which a native package carries as
# changelog.gz: each "## VERSION (YYYY-MM-DD)" section of CHANGELOG.md becomes
# an entry, each "- " item of it a "  * " line, its continuation lines kept.

# UTF-8: without it, file(STRINGS) cuts a line at its first byte of 80h or more.
file(STRINGS ${SOURCE} lines ENCODING UTF-8)
set(text "")
set(version "")
set(date "")

function(door_close_entry)
  if(version)
    execute_process(COMMAND date -uR -d ${date} OUTPUT_VARIABLE stamp
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(text "${text}\n -- ${MAINTAINER}  ${stamp}\n" PARENT_SCOPE)
  endif()
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)")
    door_close_entry()
    if(version)
      string(APPEND text "\n")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
    string(APPEND text "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
  elseif(version AND line MATCHES "^- (.*)")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(version AND line MATCHES "^  +(.*)")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
door_close_entry()
if(NOT version)
  message(FATAL_ERROR "${SOURCE} has no \"## VERSION (YYYY-MM-DD)\" section")
endif()
file(WRITE ${OUTPUT} "${text}")
