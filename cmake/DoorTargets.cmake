# Shared compile settings and the one way a folder becomes a library target.

add_library(door_options INTERFACE)
target_compile_options(door_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
# g++ 12 at -O3 warns falsely of overlapping copies inside the standard
# library whenever a string literal is put before a std::string ("\"" + name):
# GCC bug 105329, mended in g++ 13. Only that compiler loses the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(door_options INTERFACE -Wno-restrict)
endif()
if(DOOR_WERROR)
  target_compile_options(door_options INTERFACE -Werror)
endif()
# Debian's build flags for a package (hardening: fortify, stack protector,
# full RELRO and BIND_NOW, PIE), as dpkg-buildflags gives them.
if(SKRIBLET_DEBIAN_BUILDFLAGS)
  find_program(DOOR_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DOOR_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      target_link_options(door_options INTERFACE ${flags})
    else()
      target_compile_options(door_options INTERFACE ${flags})
    endif()
  endforeach()
endif()
if(DOOR_SANITIZE)
  target_compile_options(door_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(door_options INTERFACE -fsanitize=address,undefined)
endif()
# Nothing in the programs asks an object's type as they run (no dynamic_cast,
# no typeid). Without RTTI no class and no std::function target carries a
# typeinfo that start-up must relocate: 3.5 kB less relocated data, a page
# less for every node. The sanitized build keeps it for UBSan's vptr check.
if(NOT DOOR_SANITIZE)
  add_compile_options(-fno-rtti)
endif()

# door_library(NAME [FOLDERS sub...] DEPENDS dep...): every .cpp of the calling
# folder and of its listed subfolders becomes library NAME; the project root is
# the include root, so code includes "kit/text/counted_string.h" or
# "platform/dos/dos_file.h".
function(door_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;FOLDERS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE door_options)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# The programs' version as a constant: build/generated/version/program_version.h.
configure_file(${CMAKE_CURRENT_LIST_DIR}/program_version.h.in
               ${PROJECT_BINARY_DIR}/generated/version/program_version.h @ONLY)
add_library(door_version INTERFACE)
target_include_directories(door_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# door_library_soname(VAR library): the name the shared library carries
# (libtinfo.so.6 for .../libtinfo.so), by which the dynamic linker finds it
# at run time; the file's own name when it carries none.
function(door_library_soname variable library)
  file(REAL_PATH ${library} file)
  get_filename_component(soname ${file} NAME)
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE headers
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND headers MATCHES "SONAME +([^ \t\r\n]+)")
      set(soname ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${variable} ${soname} PARENT_SCOPE)
endfunction()
