# Runs qim-sheet as a command-line user would and checks each exit code and
# which stream got the text. -DQIM_SHEET=<program> -DVERSION=<project version>
cmake_minimum_required(VERSION 3.25)
set(missing "${CMAKE_CURRENT_BINARY_DIR}/no-such-folder/missing.qimdoc")
# Each case: name|arguments (a list, ',' between them)|exit code|stdout regex|stderr regex.
# An empty regex means the stream must stay empty.
set(cases
  "help|--help|0|^usage: qim-sheet <command>.*\n  open\t|"
  "version|--version|0|^qim-sheet ${VERSION}\n$|"
  "no command||2||^usage: qim-sheet <command>"
  "unknown command|frobnicate|2||^qim-sheet: unknown command \"frobnicate\"\nusage: qim-sheet <command>"
  "open without a file|open|2||^usage: qim-sheet open <file>"
  "open of a missing file|open,${missing}|1||missing.qimdoc"
  "registry with an argument|registry,extra|2||^usage: qim-sheet registry\n$")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 arguments)
  list(GET fields 2 expected_code)
  list(GET fields 3 out_regex)
  list(GET fields 4 err_regex)
  string(REPLACE "," ";" arguments "${arguments}")
  execute_process(COMMAND "${QIM_SHEET}" ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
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
    string(APPEND failures "${name}:${problem}\n  stdout: ${out}\n  stderr: ${err}\n")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
