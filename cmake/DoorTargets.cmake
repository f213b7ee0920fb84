# Shared compile settings and the one way a folder becomes a library target.

add_library(door_options INTERFACE)
target_compile_options(door_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
if(DOOR_WERROR)
  target_compile_options(door_options INTERFACE -Werror)
endif()
if(DOOR_SANITIZE)
  target_compile_options(door_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(door_options INTERFACE -fsanitize=address,undefined)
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
