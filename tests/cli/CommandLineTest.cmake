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

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)
set(WORK "${CMAKE_CURRENT_BINARY_DIR}")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 arguments)
  list(GET fields 2 expected_code)
  list(GET fields 3 out_regex)
  list(GET fields 4 err_regex)
  string(REPLACE "," ";" arguments "${arguments}")
  run("${name}" "${expected_code}" "${out_regex}" "${err_regex}" ${arguments})
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
