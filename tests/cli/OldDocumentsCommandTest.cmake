# qim-sheet open and render on the old documents make-old-documents writes:
# each open reports the upgrades it ran, a saved document runs none when it
# is opened again, and the upgraded sheets are drawn with their texts in the
# colours of their text styles.
# -DQIM_SHEET=<program> -DMAKE_OLD=<make-old-documents> -DWORK=<an empty folder to work in>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)

execute_process(COMMAND "${MAKE_OLD}" "${WORK}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "make-old-documents failed (${code}):\n${out}${err}")
endif()

set(frame "ran document upgrader DrawingLayoutFrameImplementUid数据升级\n")
set(type "ran document upgrader 视口标题类型数据升级v2\n")
set(styles "ran document upgrader 视口标题文字样式升级v3\n")
set(graphics "ran document upgrader 视口标题文字样式升级v4\n")
set(kept "could not read element [0-9]+ ExternalObject: class [^\n]+ \\(RetiredTitle\\) is not registered; kept as stored\n")
set(layout "upgraded element [0-9]+ ExternalObject \\(ViewportTitle\\) from layout 1 to 2\n")
foreach(case
    "old-frame-implementation.qimdoc|${frame}"
    "old-title-type.qimdoc|${type}"
    "old-title-text-styles.qimdoc|${layout}${styles}"
    "old-title-graphics-styles.qimdoc|${graphics}"
    "old-all.qimdoc|${layout}${frame}${type}${styles}${graphics}")
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} doc)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${case}" ${from} -1 report)
  run("open ${doc}" 0 "^opened ${doc}: [0-9]+ elements\n${report}${kept}$" "" open ${doc})
  run("open --save ${doc}" 0 "${report}${kept}saved ${doc}" "" open ${doc} --save)
  run("reopen ${doc}" 0 "^opened ${doc}: [0-9]+ elements\n${kept}$" "" open ${doc})
endforeach()

# The name texts of the upgraded sheet in red, the ratios in blue, as their text styles.
run("render" 0 "建施-01.svg\n1 sheet of old-title-graphics-styles.qimdoc drawn in out\n$" "" render
  old-title-graphics-styles.qimdoc out)
file(READ "${WORK}/out/建施-01.svg" svg)
foreach(text "fill=\"#ff0000\">一层平面图<" "fill=\"#0000ff\">1:100<")
  string(FIND "${svg}" "${text}" at)
  if(at EQUAL -1)
    string(APPEND failures "the upgraded sheet has no ${text}\n")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
