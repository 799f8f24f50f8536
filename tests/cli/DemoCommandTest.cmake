# qim-sheet demo in an empty folder: it builds the sheet set, writes one SVG
# per sheet under sheets/, saves the document and checks that reading it back
# draws the same pictures. Each picture must parse and show its views' titles.
# -DQIM_SHEET=<program> -DPYTHON=<python3> -DWORK=<an empty folder to work in>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

execute_process(COMMAND "${QIM_SHEET}" demo WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT err STREQUAL "")
  string(APPEND failures "demo: exit ${code}\n  stdout: ${out}\n  stderr: ${err}\n")
endif()
# The titles' text styles as they end: the first plan's name took the
# narrower preset after it was placed, the second plan's kept the default.
foreach(said "opened it again and drew the same 3 pictures" "3 sheets, 7 viewports, 7 titles, 3 files written to [^\n]*/sheets\n"
             "title element [0-9]+ 一层平面图: name 黑体_5.0_黑, ratio 黑体_3.0_黑\n"
             "title element [0-9]+ 二层平面图: name 黑体_6.0_黑, ratio 黑体_3.0_黑\n")
  if(NOT out MATCHES "${said}")
    string(APPEND failures "demo does not report \"${said}\":\n${out}\n")
  endif()
endforeach()
if(NOT EXISTS "${WORK}/demo.qimdoc")
  string(APPEND failures "demo saved no document\n")
endif()

# Each sheet: the title texts and its frame's title block texts (name, number,
# code, scale) it must show, and whether it holds an indexed (style 3) title.
foreach(sheet "建施-01|一层平面图,二层平面图,1:100,建施-01,1/3,A1|no"
              "建施-02|三层平面图,1-1剖面图,1:100,1:50,建施-02,2/3,A2,见图|yes"
              "建施-03|2-2剖面图,门窗大样图,门窗大样图1,1:50,1:20,建施-03,3/3,A3,A2+1/4,图纸代号,图纸规格,见图|yes")
  string(REPLACE "|" ";" fields "${sheet}")
  list(GET fields 0 name)
  list(GET fields 1 texts)
  list(GET fields 2 indexed)
  set(svg "${WORK}/sheets/${name}.svg")
  if(NOT EXISTS "${svg}")
    string(APPEND failures "demo did not write ${svg}\n")
    continue()
  endif()
  execute_process(COMMAND "${PYTHON}" -c [=[
import sys, xml.etree.ElementTree as ET
ns = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == ns + "svg", root.tag
assert root.find(ns + "title").text == sys.argv[2], root.find(ns + "title").text
texts = [t.text for t in root.iter(ns + "text")]
for wanted in sys.argv[3].split(","):
    assert wanted in texts, (wanted, texts)
# The titles' index tags, not the arcs of the drawings viewports show.
shown = {id(e) for g in root.iter(ns + "g") if g.get("class") == "viewport-content" for e in g.iter()}
arcs = [p for p in root.iter(ns + "path") if p.get("class") == "arc" and id(p) not in shown]
assert bool(arcs) == (sys.argv[4] == "yes"), ("index tags", len(arcs))
assert [r.get("class") for r in root.iter(ns + "rect")].count("paper") == 1
]=] "${svg}" "${name}" "${texts}" "${indexed}" RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    string(APPEND failures "${svg} is not the sheet's picture: ${err}\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
