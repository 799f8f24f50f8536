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
if(NOT last_out MATCHES "created title type element ([0-9]+)")
  message(FATAL_ERROR "the demonstration does not report its title type:\n${last_out}")
endif()
set(type ${CMAKE_MATCH_1})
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
if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "^qim-sheet set: the value of 标题名称 was refused by its validator; .*demo.qimdoc is unchanged")
  string(APPEND failures "refused empty name: exit ${code}\n  stdout: ${out}\n  stderr: ${err}\n")
endif()
# What the panel refuses, by reference and by id: name|element|parameter|value|the message after "qim-sheet set: ".
# A list cannot hold ';': "<sc>" stands for it.
set(styles "allowed: 样式1, 样式2, 样式3")
set(positions "allowed: 左对齐, 居中, 右对齐")
set(scales "allowed: a scale from 10:1 to 1:100000, as a ratio such as 1:100 or a decimal such as 0.01")
set(refusals
  "read-only ratio|${title}|比例|1:1|the parameter 比例 cannot be modified"
  "read-only view name|${viewport}|视图名称|改名|the parameter 视图名称 cannot be modified"
  "a name another sheet has|A1/frame|图纸名称|建施-02|图纸名称已存在"
  "a style without a name|A1/2/title/type|标题样式|7|\"7\" is not a value of the parameter 标题样式<sc> ${styles}"
  "a style by another name|${type}|标题样式|样式9|\"样式9\" is not a value of the parameter 标题样式<sc> ${styles}"
  "a position without a name|A1/1/title|位置|7|\"7\" is not a value of the parameter 位置<sc> ${positions}"
  "not a position|${title}|位置|abc|\"abc\" is not a value of the parameter 位置<sc> ${positions}"
  "a zero scale|A1/1|视图比例|0|\"0\" is not a value of the parameter 视图比例<sc> ${scales}"
  "a negative scale|A1/1|视图比例|-1|\"-1\" is not a value of the parameter 视图比例<sc> ${scales}"
  "an absurd scale|A1/1|视图比例|1e9|\"1e9\" is not a value of the parameter 视图比例<sc> ${scales}"
  "a ratio over nothing|A1/1|视图比例|1:0|\"1:0\" is not a value of the parameter 视图比例<sc> ${scales}"
  "no text style|A1/1/title|图名文字样式|999|\"999\" is not a value of the parameter 图名文字样式<sc> no text style has that name or id<sc> allowed: 黑体_5.0_黑, 黑体_6.0_黑, 黑体_3.0_黑"
  "not a switch|A1/1|标题显示|也许|\"也许\" is not a value of the parameter 标题显示<sc> allowed: 是, 否, true, false, 1, 0")
foreach(case IN LISTS refusals)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 element)
  list(GET fields 2 parameter)
  list(GET fields 3 value)
  list(GET fields 4 message)
  string(REPLACE "<sc>" ";" message "${message}")
  string(REGEX REPLACE "([][.*+?^$()\\])" "\\\\\\1" message "${message}")
  run("${name}" 1 "" "^qim-sheet set: ${message}; [^\n]*demo.qimdoc is unchanged\n$" set "${doc}" ${element} ${parameter} ${value})
endforeach()
# References a drafter types, and the ones that name nothing.
run("unknown element" 1 "" "^qim-sheet set: [^\n]*demo.qimdoc has no element 999\n$" set "${doc}" 999 标题名称 x)
run("unknown parameter" 1 "" "^qim-sheet set: element ${title} has no parameter \"nope\"; [^\n]*demo.qimdoc is unchanged\n$"
  set "${doc}" ${title} nope x)
set(lookups
  "an unknown sheet|A9|has no sheet \"A9\""
  "an unknown sheet's viewport|A9/1/title|has no sheet \"A9\""
  "an unknown viewport|A1/9|has no viewport \"A1/9\""
  "an unknown viewport's title|A1/9/title|has no viewport \"A1/9\""
  "a name that is no element|x1|has no sheet \"x1\"")
foreach(case IN LISTS lookups)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 reference)
  list(GET fields 2 message)
  run("${name}" 1 "" "^qim-sheet params: [^\n]*demo.qimdoc ${message}\n$" params "${doc}" ${reference})
endforeach()
set(found
  "the sheet by its code|A1|^A1 \\(element [0-9]+\\): [0-9]+ parameters?\n"
  "the sheet by its name|建施-02|^建施-02 \\(element [0-9]+\\): "
  "the frame|A1/frame|^A1/frame \\(element ${frame}\\): 11 parameters\n[^=]*= 1/3\t"
  "a viewport|A1/1|^A1/1 \\(element ${viewport}\\): 4 parameters\n.*视图比例\t[^\n]*= 1:100\t.*标题显示\t[^\n]*= 是\t"
  "a title|A1/1/title|^A1/1/title \\(element ${title}\\): 5 parameters\n.*图名文字样式\t[^\n]*= 黑体_[0-9.]+_黑\t.*位置\t[^\n]*= 居中\t"
  "the type by its id|${type}|^element ${type}: 1 parameter\n  标题样式\t[^\n]*= 样式1\t"
  "the type through a title|A1/1/title/type|^A1/1/title/type \\(element ${type}\\): 1 parameter\n")
foreach(case IN LISTS found)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 reference)
  list(GET fields 2 out_regex)
  run("${name}" 0 "${out_regex}" "" params "${doc}" ${reference})
endforeach()
run("params usage" 2 "" "^usage: qim-sheet params <file> <element>\n  <element> is an element id" params "${doc}")
run("set usage" 2 "" "^usage: qim-sheet set <file> <element> <parameter> <value>\n" set "${doc}" ${title} 标题名称)
file(SHA256 "${doc}" after)
if(NOT before STREQUAL after)
  string(APPEND failures "a refused edit changed the file\n")
endif()

run("rename by the definition's name" 0 "^set 标题名称 of element ${title} to 二层平面图; saved" ""
  set "${doc}" ${title} "PD - Viewport Title Name" 二层平面图)
run("scale of the shown view" 0 "^set 视图比例 of element ${viewport} to 1:50; saved" ""
  set "${doc}" ${viewport} 视图比例 0.02)
# Accepted as a drafter writes them, and shown back the same way.
set(accepted
  "a ratio|A1/2|视图比例|1:200|1:200"
  "a full-width colon|A1/2|视图比例|1：100|1:100"
  "a position by name|A1/2/title|位置|右对齐|右对齐"
  "a position by its number|A1/2/title|位置|0|左对齐"
  "a text style by name|A1/2/title|比例文字样式|黑体_5.0_黑|黑体_5.0_黑"
  "a switch in Chinese|A1/2|标题显示|否|否"
  "a switch in English|A1/2|标题显示|true|是"
  "a style by name|${type}|标题样式|样式3|样式3")
foreach(case IN LISTS accepted)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 element)
  list(GET fields 2 parameter)
  list(GET fields 3 value)
  list(GET fields 4 shown)
  run("${name}" 0 "^set ${parameter} of [^\n]* to ${shown}; saved" "" set "${doc}" ${element} ${parameter} ${value})
endforeach()
run("the type as saved" 0 "标题样式\t[^\n]*= 样式3\t" "" params "${doc}" ${type})
run("the second viewport as saved" 0 "视图比例\t[^\n]*= 1:100\t.*标题显示\t[^\n]*= 是\t" "" params "${doc}" A1/2)
run("rename the sheet through its frame" 0 "^set 图纸名称 of element ${frame} to 首层平面图; saved" ""
  set "${doc}" ${frame} 图纸名称 首层平面图)
run("the sheet as renamed" 0 "\nA1 +1/3 +首层平面图 +1:100 +[0-9]+ +${frame}\n" "" list "${doc}")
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
