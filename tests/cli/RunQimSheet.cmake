# Shared by the command-line tests: `run` and the `failures` it appends to.
# Runs qim-sheet in WORK; checks the exit code and matches stdout and stderr
# (an empty regex: the stream must stay empty).
function(run name expected_code out_regex err_regex)
  execute_process(COMMAND "${QIM_SHEET}" ${ARGN} WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problem "")
  if(NOT code STREQUAL expected_code)
    string(APPEND problem " exit ${code}, expected ${expected_code};")
  endif()
  foreach(stream out err)
    set(regex "${${stream}_regex}")
    if(regex STREQUAL "" AND NOT ${stream} STREQUAL "")
      string(APPEND problem " std${stream} not empty;")
    elseif(NOT regex STREQUAL "" AND NOT ${stream} MATCHES "${regex}")
      string(APPEND problem " std${stream} does not match \"${regex}\";")
    endif()
  endforeach()
  if(NOT problem STREQUAL "")
    set(failures "${failures}${name}:${problem}\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()
