# qim-sheet render and list on the demonstration's document, and on damaged
# and missing files: the message names the file, the exit is non-zero and
# nothing is written. The CSV register is read back with Python's csv module.
# -DQIM_SHEET=<program> -DPYTHON=<python3> -DWORK=<an empty folder to work in>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/RunQimSheet.cmake)

# Damaged and missing files: nothing is drawn, not even the folder.
file(WRITE "${WORK}/damaged.qimdoc" "this is not a document\n")
foreach(doc damaged.qimdoc missing.qimdoc)
  run("render ${doc}" 1 "" "${doc}" render ${doc})
  run("render ${doc} into a folder" 1 "" "${doc}" render ${doc} out)
  run("list ${doc}" 1 "" "${doc}" list ${doc})
  run("list --csv ${doc}" 1 "" "${doc}" list ${doc} --csv)
endforeach()
foreach(folder sheets out)
  if(EXISTS "${WORK}/${folder}")
    string(APPEND failures "a failed render made ${folder}\n")
  endif()
endforeach()
run("render usage" 2 "" "^qim-sheet render: no document given\nusage: qim-sheet render <document> \\[<folder>\\] \\[--format svg.pdf.dxf\\] \\[--jobs N\\]\n$" render)
run("render without a job count" 2 "" "^qim-sheet render: --jobs needs a number" render a --jobs)
run("render with no jobs" 2 "" "^qim-sheet render: --jobs needs a number" render a --jobs 0)
run("list usage" 2 "" "^usage: qim-sheet list <document> \\[--csv\\]\n$" list a b)

# The demonstration's document with a viewport code that CSV must quote.
run("demo" 0 "saved the sheet" "" demo)
set(doc "${WORK}/demo.qimdoc")
# The first plan's viewport, as the demonstration reports it.
if(NOT last_out MATCHES "viewport element ([0-9]+) code 1: 一层平面图")
  message(FATAL_ERROR "the demonstration does not report the first plan's viewport:\n${last_out}")
endif()
set(viewport ${CMAKE_MATCH_1})
run("quoted code" 0 "^set 视口编号" "" set "${doc}" ${viewport} 视口编号 "A,\"1\"")
run("title shown" 0 "^set 标题显示" "" set "${doc}" ${viewport} 标题显示 1)

run("list" 0 "^code +number +sheet / view +scale +title shown +element +frame / title\nA1 +1/3 +建施-01 +1:100 +[0-9]+ +[0-9]+\n +A,\"1\" +一层平面图 +1:100 +yes +${viewport} +[0-9]+\n +2 +二层平面图 +1:100 +yes +[0-9]+ +[0-9]+\nA2 +2/3 +建施-02 +见图 +[0-9]+ +[0-9]+\n[^\n]*三层平面图 +1:100 +yes +[0-9]+ +[0-9]+\n[^\n]*1-1剖面图 +1:50 +yes +[0-9]+ +[0-9]+\nA3 +3/3 +建施-03 +见图 +[0-9]+ +[0-9]+\n[^\n]*2-2剖面图 +1:50 +yes +[0-9]+ +[0-9]+\n[^\n]*门窗大样图 +1:20 +yes +[0-9]+ +[0-9]+\n[^\n]*门窗大样图1 +1:20 +yes +[0-9]+ +[0-9]+\n$" ""
  list "${doc}")
run("list --csv" 0 "^sheet code," "" list "${doc}" --csv)
file(WRITE "${WORK}/register.csv" "${last_out}")
execute_process(COMMAND "${PYTHON}" -c [=[
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))
header = ["sheet code", "sheet number", "sheet name", "sheet scale", "viewport code", "view name", "scale",
          "title shown", "sheet id", "frame id", "viewport id", "title id"]
assert rows[0] == header, rows[0]
assert all(len(r) == len(header) for r in rows), rows
sheets = [r[:4] for r in rows[1:] if not r[5]]
assert sheets == [["A1", "1/3", "建施-01", "1:100"], ["A2", "2/3", "建施-02", "见图"],
                  ["A3", "3/3", "建施-03", "见图"]], sheets
views = [r for r in rows[1:] if r[5]]
assert views[0][:8] == ["A1", "1/3", "建施-01", "1:100", 'A,"1"', "一层平面图", "1:100", "yes"], views
assert views[0][10] == sys.argv[2], views
# Every sheet, frame, viewport and title has its own id; a viewport's row repeats its sheet's.
ids = [r[8:] for r in rows[1:]]
assert all(all(i.isdigit() for i in r) for r in ids if r[2]), ids
assert all(r[2:] == ["", ""] and r[0].isdigit() and r[1].isdigit() for r in ids if not r[2]), ids
sheet_ids = {r[2]: r[8:10] for r in rows[1:] if not r[5]}
assert all(r[8:10] == sheet_ids[r[2]] for r in views), views
every = [i for r in ids for i in r if i]
assert len(every) == len(set(every)) + len(views) * 2, every
assert [(r[2], r[5], r[6]) for r in views[1:]] == [
    ("建施-01", "二层平面图", "1:100"), ("建施-02", "三层平面图", "1:100"), ("建施-02", "1-1剖面图", "1:50"),
    ("建施-03", "2-2剖面图", "1:50"), ("建施-03", "门窗大样图", "1:20"), ("建施-03", "门窗大样图1", "1:20")], views
assert all(r[7] == "yes" for r in views), views
]=] "${WORK}/register.csv" ${viewport} RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  string(APPEND failures "the CSV register does not read back: ${err}\n")
endif()

# render: one parsable SVG per sheet, named after the sheet, beside the document by default.
run("render" 0 "wrote [^\n]*sheets/建施-01.svg\n[^\n]*建施-02.svg\n[^\n]*建施-03.svg\n3 sheets of" "" render "${doc}")
run("render into a folder" 0 "wrote [^\n]*drawn/建施-01.svg" "" render "${doc}" "${WORK}/drawn")
# On several threads: the same files, byte for byte.
run("render on three threads" 0 "3 sheets of" "" render "${doc}" "${WORK}/threads" --jobs 3)
foreach(sheet 建施-01 建施-02 建施-03)
  file(READ "${WORK}/drawn/${sheet}.svg" alone)
  file(READ "${WORK}/threads/${sheet}.svg" threaded)
  if(NOT alone STREQUAL threaded)
    string(APPEND failures "${sheet}.svg drawn on three threads differs from one thread's\n")
  endif()
endforeach()
foreach(svg "${WORK}/sheets/建施-01.svg" "${WORK}/drawn/建施-01.svg")
  execute_process(COMMAND "${PYTHON}" -c [=[
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
texts = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
assert "一层平面图" in texts and "1:100" in texts, texts
]=] "${svg}" RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    string(APPEND failures "${svg} is not the sheet's picture: ${err}\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
