# qim-sheet params and set on the demonstration's document: edits through the
# property panel, their errors, and a refused edit leaving the file as it was.
# -DQIM_SHEET=<program> -DWORK=<an empty folder to work in>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)

run("demo" 0 "saved the sheet" "" demo)
set(doc "${WORK}/demo.qimdoc")

# The first plan's viewport and its title, as the demonstration reports them.
if(NOT last_out MATCHES "viewport element ([0-9]+) code 1: 一层平面图 1:100, title element ([0-9]+)")
  message(FATAL_ERROR "the demonstration does not report the first plan's viewport and title:\n${last_out}")
endif()
set(viewport ${CMAKE_MATCH_1})
set(title ${CMAKE_MATCH_2})
if(NOT last_out MATCHES "frame element ([0-9]+): number 1/3")
  message(FATAL_ERROR "the demonstration does not report the first sheet's frame:\n${last_out}")
endif()
set(frame ${CMAKE_MATCH_1})
foreach(check "${title}|标题名称" "${viewport}|视口编号")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 id)
  list(GET check 1 shown)
  execute_process(COMMAND "${QIM_SHEET}" params "${doc}" ${id} OUTPUT_VARIABLE out ERROR_QUIET)
  if(NOT out MATCHES "${shown}")
    message(FATAL_ERROR "element ${id} of the demonstration's document shows no ${shown}:\n${out}")
  endif()
endforeach()

file(SHA256 "${doc}" before)
# An empty argument cannot pass through a list, so this one is run as it is.
execute_process(COMMAND "${QIM_SHEET}" set "${doc}" ${title} 标题名称 "" RESULT_VARIABLE code OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "标题名称 was refused by its validator; .*demo.qimdoc is unchanged")
  string(APPEND failures "refused empty name: exit ${code}\n  stdout: ${out}\n  stderr: ${err}\n")
endif()
run("read-only ratio" 1 "" "比例 cannot be modified" set "${doc}" ${title} 比例 1:1)
run("read-only view name" 1 "" "视图名称 cannot be modified" set "${doc}" ${viewport} 视图名称 改名)
run("a name another sheet has" 1 "" "图纸名称已存在; .*demo.qimdoc is unchanged" set "${doc}" ${frame} 图纸名称 建施-02)
run("not a number" 1 "" "\"abc\" is not a value of the parameter 位置" set "${doc}" ${title} 位置 abc)
run("unknown element" 1 "" "has no element 999\n$" set "${doc}" 999 标题名称 x)
run("unknown parameter" 1 "" "has no parameter \"nope\"\n$" set "${doc}" ${title} nope x)
run("not an element id" 1 "" "\"x1\" is not an element id" params "${doc}" x1)
run("params usage" 2 "" "^usage: qim-sheet params <file> <element id>\n$" params "${doc}")
run("set usage" 2 "" "^usage: qim-sheet set <file>" set "${doc}" ${title} 标题名称)
file(SHA256 "${doc}" after)
if(NOT before STREQUAL after)
  string(APPEND failures "a refused edit changed the file\n")
endif()

run("rename by the definition's name" 0 "^set 标题名称 of element ${title} to 二层平面图; saved" ""
  set "${doc}" ${title} "PD - Viewport Title Name" 二层平面图)
run("scale of the shown view" 0 "^set 视图比例 of element ${viewport} to 0.02; saved" ""
  set "${doc}" ${viewport} 视图比例 0.02)
run("rename the sheet through its frame" 0 "^set 图纸名称 of element ${frame} to 首层平面图; saved" ""
  set "${doc}" ${frame} 图纸名称 首层平面图)
run("the sheet as renamed" 0 "\nA1 +1/3 +首层平面图 +1:100\n" "" list "${doc}")
run("the frame's title block as renamed" 0 "wrote [^\n]*sheets/首层平面图.svg\n" "" render "${doc}")
file(READ "${WORK}/sheets/首层平面图.svg" svg)
if(NOT svg MATCHES ">首层平面图</text>")
  string(APPEND failures "the renamed sheet's title block does not show the new name\n")
endif()
run("the title as saved" 0 "标题名称\t[^\n]*= 二层平面图\t[^\n]*\n  比例\t[^\n]*= 1:50\t" "" params "${doc}" ${title})

file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
