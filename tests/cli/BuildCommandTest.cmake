# qim-sheet build: the example description built into a document, built
# again without a change (the stored rows compared), rebuilt after the user's
# edits and a changed description, and refused descriptions that write nothing.
# -DQIM_SHEET=<program> -DSQLITE3=<sqlite3 program> -DEXAMPLE=<examples/demo-set.toml> -DWORK=<an empty folder>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)

# Every stored row but the token that changes with each save.
function(dump file out_var)
  execute_process(COMMAND "${SQLITE3}" "${file}" .dump OUTPUT_VARIABLE rows RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "sqlite3 cannot read ${file}")
  endif()
  string(REGEX REPLACE "INSERT INTO meta VALUES\\('save_token',[^\n]*\n" "" rows "${rows}")
  set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

file(READ "${EXAMPLE}" example)
file(WRITE "${WORK}/set.toml" "${example}")
# The drawings its views show lie beside it.
get_filename_component(examples "${EXAMPLE}" DIRECTORY)
file(COPY "${examples}/demo-plan.dxf" DESTINATION "${WORK}")
set(doc "${WORK}/set.qimdoc")

run("build" 0 "sheet A1 建施-01\n  viewport element [0-9]+ code 1: 一层平面图 1:100, title element ([0-9]+) in style 1\n.*built [^\n]*set.qimdoc: 3 sheets, 7 viewports, 0 values changed\n$" ""
  build set.toml -o set.qimdoc)
string(REGEX MATCH "一层平面图 1:100, title element ([0-9]+)" found "${last_out}")
set(title ${CMAKE_MATCH_1})
string(REGEX MATCH "viewport element ([0-9]+) code 2: 二层平面图" found "${last_out}")
set(second ${CMAKE_MATCH_1})
# (CMake reads the CSV lines without their carriage returns.)
run("the register" 0 "^sheet code,sheet number,sheet name,sheet scale,viewport code,view name,scale,title shown[^\n]*
A1,1/3,建施-01,1:100,,,,[^\n]*
A1,1/3,建施-01,1:100,1,一层平面图,1:100,yes[^\n]*
A1,1/3,建施-01,1:100,2,二层平面图,1:100,yes[^\n]*
A2,2/3,建施-02,见图,,,,[^\n]*
A2,2/3,建施-02,见图,1,三层平面图,1:100,yes[^\n]*
A2,2/3,建施-02,见图,[0-9]+,1-1剖面图,1:50,yes[^\n]*
A3,3/3,建施-03,见图,,,,[^\n]*
A3,3/3,建施-03,见图,1,2-2剖面图,1:50,yes[^\n]*
A3,3/3,建施-03,见图,[0-9]+,门窗大样图,1:20,yes[^\n]*
A3,3/3,建施-03,见图,[0-9]+,门窗大样图1,1:20,yes[^\n]*
$" "" list "${doc}" --csv)

dump("${doc}" first)
run("the same description again" 0 "^nothing to change: [^\n]*set.qimdoc already holds the set\n$" "" build set.toml -o set.qimdoc)
dump("${doc}" second)
if(NOT first STREQUAL second)
  string(APPEND failures "a second build of the same description changed the stored rows\n")
endif()

# The user renames a title; the description then changes a scale and adds a sheet.
run("the user's edit" 0 "^set 标题名称 of element ${title} to 首层; saved" "" set "${doc}" ${title} 标题名称 首层)
string(REPLACE "scale = \"1:20\"\nsize = [3000, 2400]" "scale = \"1:25\"\nsize = [3000, 2400]" changed "${example}")
string(APPEND changed "
[[sheet]]
name = \"建施-04\"
number = 4
paper = \"A2\"

[[sheet.view]]
name = \"南立面图\"
kind = \"elevation\"
scale = \"1:100\"
size = [30000, 12000]
")
file(WRITE "${WORK}/set.toml" "${changed}")
run("the changed description" 0 "^sheet A4 建施-04\n  viewport element [0-9]+ code 1: 南立面图 1:100.*updated view 门窗大样图 on sheet 3: scale to 1:25\n.*updated [^\n]*set.qimdoc: 4 sheets, 8 viewports, 4 values changed\n$" ""
  build set.toml -o set.qimdoc)
run("the title keeps the user's name" 0 "标题名称\t[^\n]*= 首层\t" "" params "${doc}" ${title})
run("the register rebuilt" 0 "\nA3,3/4,建施-03,见图,[0-9]+,门窗大样图,1:25,yes[^\n]*\n.*\nA4,4/4,建施-04,1:100,1,南立面图,1:100,yes[^\n]*\n$" ""
  list "${doc}" --csv)
dump("${doc}" third)
run("the changed description again" 0 "^nothing to change" "" build set.toml -o set.qimdoc)
dump("${doc}" fourth)
if(NOT third STREQUAL fourth)
  string(APPEND failures "a second build of the changed description changed the stored rows\n")
endif()

# A drawing changed on disk is imported again into the views that show it, once.
file(READ "${WORK}/demo-plan.dxf" plan)
string(REPLACE "\\U+5ba2\\U+5385" "LIVING" plan "${plan}")
file(WRITE "${WORK}/demo-plan.dxf" "${plan}")
run("the changed drawing" 0 "updated view 一层平面图 on sheet 1: content to demo-plan.dxf[^\n]*\n.*updated [^\n]*set.qimdoc: 4 sheets, 8 viewports, 4 values changed\n$" ""
  build set.toml -o set.qimdoc)
run("the drawing in the sheet" 0 "wrote" "" render "${doc}" drawn)
file(GLOB drawn "${WORK}/drawn/建施-01.svg")
file(READ "${drawn}" picture)
if(NOT picture MATCHES ">LIVING</text>")
  string(APPEND failures "the changed drawing is not drawn on its sheet\n")
endif()
run("the changed drawing again" 0 "^nothing to change" "" build set.toml -o set.qimdoc)

# Refused descriptions: the place and what was expected; nothing written.
file(SHA256 "${doc}" before)
string(REPLACE "scale = \"1:25\"" "scale = \"1:0\"" bad "${changed}")
file(WRITE "${WORK}/bad.toml" "${bad}")
string(REGEX MATCH "^(.*)scale = \"1:0\"" head "${bad}")
string(REGEX MATCHALL "\n" lines "${CMAKE_MATCH_1}")
list(LENGTH lines line)
math(EXPR line "${line} + 1")
run("a scale of zero" 1 "" "^qim-sheet build: bad.toml:${line}:9: \"scale\" must be a scale such as \"1:100\"[^\n]*\n$"
  build bad.toml -o set.qimdoc)
run("a scale of zero, no document" 1 "" "bad.toml:${line}:9: " build bad.toml -o new.qimdoc)
if(EXISTS "${WORK}/new.qimdoc" OR EXISTS "${WORK}/bad.qimdoc")
  string(APPEND failures "a refused description wrote a document\n")
endif()
file(WRITE "${WORK}/typo.toml" "[[sheet]]\nname = \"x\"\nnumbr = 1\n")
run("a typo" 1 "" "^qim-sheet build: typo.toml:3:1: unknown key \"numbr\" in \\[\\[sheet\\]\\]" build typo.toml)
file(SHA256 "${doc}" after)
if(NOT before STREQUAL after)
  string(APPEND failures "a refused description changed the document\n")
endif()
run("not a document" 1 "" "^qim-sheet build: " build set.toml -o set.toml)
run("no description" 2 "" "^qim-sheet build: no description file\nusage: qim-sheet build <set.toml> \\[-o <document>\\]\n$" build)
run("a missing description" 1 "" "^qim-sheet build: none.toml: cannot read the file\n$" build none.toml)
run("an unknown option" 2 "" "^qim-sheet build: unknown option \"--fast\"\n" build set.toml --fast)

file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
