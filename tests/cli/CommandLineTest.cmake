# Runs the command-line tools as a user would and checks each exit code and
# which stream got the text: every error names its command, a wrong command
# line shows the usage, and every tool answers --help and refuses unknown options.
# -DQIM_SHEET=<program> -DMAKE_OLD=<make-old-documents> -DVERSION=<project version>
cmake_minimum_required(VERSION 3.25)
set(missing "${CMAKE_CURRENT_BINARY_DIR}/no-such-folder/missing.qimdoc")
set(usage_open "usage: qim-sheet open <file> \\[--save\\]\n$")
set(usage_render "usage: qim-sheet render <document> \\[<folder>\\] \\[--format svg.pdf.dxf\\] \\[--jobs N\\]\n$")
set(usage_publish "usage: qim-sheet publish <document>... --out <folder> \\[--format svg.pdf.dxf\\] \\[--jobs N\\]\n$")
set(usage_old "usage: make-old-documents <folder>\n")
# Each case: name|tool|arguments (a list, ',' between them)|exit code|stdout regex|stderr regex.
# An empty regex means the stream must stay empty.
set(cases
  "help|qim-sheet|--help|0|^usage: qim-sheet <command>.*\n  open\t|"
  "short help|qim-sheet|-h|0|^usage: qim-sheet <command>|"
  "version|qim-sheet|--version|0|^qim-sheet ${VERSION}\n$|"
  "no command|qim-sheet||2||^usage: qim-sheet <command>"
  "unknown command|qim-sheet|frobnicate|2||^qim-sheet: unknown command \"frobnicate\"\nusage: qim-sheet <command>"
  "unknown option|qim-sheet|--frobnicate|2||^qim-sheet: unknown option \"--frobnicate\"\nusage: qim-sheet <command>"
  "help of a command|qim-sheet|open,--help|0|^qim-sheet open: open <file> \\[--save\\]: [^\n]+\n$|"
  "help after the arguments|qim-sheet|render,${missing},-h|0|^qim-sheet render: render <document>|"
  "help of the panel|qim-sheet|params,--help|0|^qim-sheet params: params <file> <element>:|"
  "open without a file|qim-sheet|open|2||^qim-sheet open: no file given\n${usage_open}"
  "open with an unknown option|qim-sheet|open,${missing},--frob|2||^qim-sheet open: unknown option \"--frob\"\n${usage_open}"
  "open of two files|qim-sheet|open,a.qimdoc,b.qimdoc|2||^qim-sheet open: one file at a time\n${usage_open}"
  "open of a missing file|qim-sheet|open,${missing}|1||^qim-sheet open: [^\n]*missing.qimdoc[^\n]*\n$"
  "render without a document|qim-sheet|render|2||^qim-sheet render: no document given\n${usage_render}"
  "render to an option|qim-sheet|render,${missing},--out|2||^qim-sheet render: unknown option \"--out\"\n${usage_render}"
  "render of three|qim-sheet|render,a,b,c|2||^qim-sheet render: too many arguments\n${usage_render}"
  "render of a missing file|qim-sheet|render,${missing}|1||^qim-sheet render: [^\n]*missing.qimdoc[^\n]*\n$"
  "render in an unknown format|qim-sheet|render,${missing},--format,png|2||^qim-sheet render: unknown format \"png\" \\(svg, pdf or dxf\\)\n${usage_render}"
  "render with a format to name|qim-sheet|render,${missing},--format|2||^qim-sheet render: --format needs a value\n${usage_render}"
  "publish without a document|qim-sheet|publish,--out,${CMAKE_CURRENT_BINARY_DIR}/command-line-cli/out|2||^qim-sheet publish: no document given\n${usage_publish}"
  "publish without a folder|qim-sheet|publish,${missing}|2||^qim-sheet publish: no --out folder given\n${usage_publish}"
  "publish in an unknown format|qim-sheet|publish,${missing},--out,x,--format=png|2||^qim-sheet publish: unknown format \"png\" \\(svg, pdf or dxf\\)\n${usage_publish}"
  "publish with no jobs|qim-sheet|publish,${missing},--out,x,--jobs,0|2||^qim-sheet publish: --jobs takes a number from 1 to 256\n${usage_publish}"
  "publish with jobs to name|qim-sheet|publish,${missing},--out,x,--jobs|2||^qim-sheet publish: --jobs needs a value\n${usage_publish}"
  "publish with an unknown option|qim-sheet|publish,${missing},--out,x,--fast|2||^qim-sheet publish: unknown option \"--fast\"\n${usage_publish}"
  "publish of a missing file|qim-sheet|publish,${missing},--out,${CMAKE_CURRENT_BINARY_DIR}/command-line-cli/out|1|failed|^qim-sheet publish: [^\n]*missing.qimdoc[^\n]*\n$"
  "registry with an argument|qim-sheet|registry,extra|2||^qim-sheet registry: unexpected argument \"extra\"\nusage: qim-sheet registry\n$"
  "demo with an option|qim-sheet|demo,--fast|2||^qim-sheet demo: unknown option \"--fast\"\nusage: qim-sheet demo\n$"
  "old documents help|make-old-documents|--help|0|^${usage_old}[^\n]+\n$|"
  "old documents short help|make-old-documents|-h|0|^${usage_old}|"
  "old documents without a folder|make-old-documents||2||^make-old-documents: no folder given\n${usage_old}$"
  "old documents with an option|make-old-documents|--frob|2||^make-old-documents: unknown option \"--frob\"\n${usage_old}$"
  "old documents in two folders|make-old-documents|a,b|2||^make-old-documents: one folder at a time\n${usage_old}$")

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)
set(WORK "${CMAKE_CURRENT_BINARY_DIR}/command-line-cli")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(tool_qim-sheet "${QIM_SHEET}")
set(tool_make-old-documents "${MAKE_OLD}")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 tool)
  list(GET fields 2 arguments)
  list(GET fields 3 expected_code)
  list(GET fields 4 out_regex)
  list(GET fields 5 err_regex)
  string(REPLACE "," ";" arguments "${arguments}")
  set(QIM_SHEET "${tool_${tool}}")
  run("${name}" "${expected_code}" "${out_regex}" "${err_regex}" ${arguments})
endforeach()
# Nothing was taken for a folder or a file to write.
file(GLOB left RELATIVE "${WORK}" "${WORK}/*")
if(left)
  string(APPEND failures "the refused command lines left ${left} behind\n")
endif()
file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
