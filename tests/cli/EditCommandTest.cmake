# The editing commands on a built set: add a sheet, place views on it, move a
# viewport and a title, delete a viewport with its title, renumber the sheets;
# each saves and says what it changed, a refused one leaves the file as it was.
# -DQIM_SHEET=<program> -DSQLITE3=<sqlite3 program> -DEXAMPLE=<examples/demo-set.toml> -DWORK=<an empty folder>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)

# The stored viewport values of an element: its view, sheet, code, lower-left point, ...
function(stored element out_var)
  execute_process(COMMAND "${SQLITE3}" "${WORK}/set.qimdoc"
    "SELECT data FROM object WHERE element_id = ${element} AND slot = 'ExternalObject'" OUTPUT_VARIABLE row)
  set(${out_var} "${row}" PARENT_SCOPE)
endfunction()

run("build" 0 "built" "" build "${EXAMPLE}" -o set.qimdoc)
string(REGEX MATCH "viewport element ([0-9]+) code 1: 一层平面图 1:100, title element ([0-9]+)" found "${last_out}")
set(plan ${CMAKE_MATCH_1})
set(plan_title ${CMAKE_MATCH_2})
string(REGEX MATCH "viewport element ([0-9]+) code 2: 二层平面图 1:100, title element ([0-9]+)" found "${last_out}")
set(second ${CMAKE_MATCH_1})
set(second_title ${CMAKE_MATCH_2})

run("add a sheet" 0 "^sheet A4 建施-04\n  frame element [0-9]+: number 4/4, code A4, scale -, .*renumber.*saved [^\n]*set.qimdoc\n$" ""
  add-sheet set.qimdoc 建施-04 --paper A2)
run("place a view" 0 "^sheet A4 建施-04\n  viewport element ([0-9]+) code 1: 东立面图 1:100, title element [0-9]+ in style 1\nsaved" ""
  place set.qimdoc 建施-04 东立面图 --kind elevation --scale 1:100 --size 30000,12000 --at 20,200)
run("place an indexed detail" 0 "code 2: 门窗大样图2 1:20, title element [0-9]+ in style 3\nsaved" ""
  place set.qimdoc 建施-04 门窗大样图2 --kind detail --scale 1:20 --size 3000,2400 --title-type 视口标题类型-索引)
run("move a viewport" 0 "^moved viewport element ${plan} to \\(90, 235\\); its title follows\nsaved" "" move set.qimdoc ${plan} 10,5)
stored(${plan} row)
if(NOT row MATCHES ",\\[90.0,235.0,0.0\\],")
  string(APPEND failures "the moved viewport is stored at ${row}\n")
endif()
run("move a title" 0 "^moved title element ${plan_title} by \\(0, -5\\)\nsaved" "" move set.qimdoc ${plan_title} 0,-5)
run("delete a viewport" 0 "^deleted viewport element ${second}, and its title element ${second_title}\nsaved" ""
  delete set.qimdoc ${second})
run("renumber" 0 "^sheet 建施-01: number 1/4\nsheet 建施-02: number 2/4\nsheet 建施-03: number 3/4\nsaved" "" renumber set.qimdoc)
run("the register after the edits" 0 "\nA1,1/4,建施-01,1:100,1,一层平面图,1:100,yes[^\n]*\nA2,2/4,.*\nA4,4/4,建施-04,见图,1,东立面图,1:100,yes[^\n]*\nA4,4/4,建施-04,见图,2,门窗大样图2,1:20,yes[^\n]*\n$" ""
  list set.qimdoc --csv)
if(last_out MATCHES "二层平面图")
  string(APPEND failures "the deleted viewport is still listed\n")
endif()
# The build keeps the user's edits: the moved viewport and the numbers stay.
run("the description again" 0 "viewport element [0-9]+ code [0-9]+: 二层平面图 .*updated [^\n]*, 0 values changed" "" build "${EXAMPLE}" -o set.qimdoc)
stored(${plan} row)
if(NOT row MATCHES ",\\[90.0,235.0,0.0\\],")
  string(APPEND failures "the build undid the viewport's move: ${row}\n")
endif()
run("the numbers kept" 0 "\nA1,1/4,建施-01," "" list set.qimdoc --csv)

file(SHA256 "${WORK}/set.qimdoc" before)
run("renumber, nothing to do" 0 "^the sheets are numbered already: set.qimdoc is unchanged\n$" "" renumber set.qimdoc)
# Each: what, the arguments (split at ~), what standard error says.
foreach(refused
    "a sheet name taken|add-sheet~set.qimdoc~建施-01|图纸"
    "an unknown paper|add-sheet~set.qimdoc~x~--paper~B5|the paper is A0 to A4"
    "an unknown sheet|place~set.qimdoc~无~v~--kind~plan~--scale~1:100~--size~10,10|no sheet is named \"无\"; set.qimdoc is unchanged"
    "a scale of zero|place~set.qimdoc~建施-04~v~--kind~plan~--scale~1:0~--size~10,10|--scale is a scale such as 1:100"
    "no size|place~set.qimdoc~建施-04~v~--kind~plan~--scale~1:100|--size is the model extent"
    "move what is no viewport|move~set.qimdoc~0~1,1|element 0 is neither a viewport nor a title; set.qimdoc is unchanged"
    "a move without its y|move~set.qimdoc~${plan}~1|the move is <dx>,<dy>"
    "delete what is no viewport|delete~set.qimdoc~${plan_title}|is no viewport; set.qimdoc is unchanged"
    "delete a deleted viewport|delete~set.qimdoc~${second}|is no viewport"
    "an unknown option|renumber~set.qimdoc~--all~x|^qim-sheet renumber: ")
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" fields "${refused}")
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "~" ";" command "${CMAKE_MATCH_2}")
  set(said "${CMAKE_MATCH_3}")
  execute_process(COMMAND "${QIM_SHEET}" ${command} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(code EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "${said}")
    string(APPEND failures "${name}: exit ${code}\n  stdout: ${out}\n  stderr: ${err}\n")
  endif()
endforeach()
file(SHA256 "${WORK}/set.qimdoc" after)
if(NOT before STREQUAL after)
  string(APPEND failures "a refused edit changed the document\n")
endif()

file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
