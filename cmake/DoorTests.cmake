# How a folder adds end-to-end tests written with pytest.

find_program(DOOR_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT DOOR_PYTHON3)
  find_program(DOOR_PYTHON3 NAMES python3)
endif()

# door_pytest(NAME name FILES module-or-folder... [LABELS label...] [TIMEOUT seconds]
#             [ENVIRONMENT VAR=value...])
# One ctest case running pytest on the modules; tests/pytest.ini and
# tests/conftest.py apply (skips listed, a skip fails under CI=true, exit code 77
# when nothing ran). In a sanitizer build the modules see DOOR_SANITIZED=1.
function(door_pytest)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "FILES;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS e2e)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(environment ${ARG_ENVIRONMENT})
  if(DOOR_SANITIZE)
    list(APPEND environment DOOR_SANITIZED=1)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${DOOR_PYTHON3} -m pytest -q ${ARG_FILES})
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "${environment}")
endfunction()
