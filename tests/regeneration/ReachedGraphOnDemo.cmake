# The demonstration's document, made by qim-sheet demo, given random edits
# regenerated as reached and as the whole graph (ReachedGraphTest.cpp).
# -DQIM_SHEET=<program> -DTEST=<test-regeneration> -DWORK=<an empty folder to work in>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${QIM_SHEET}" demo WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code OUTPUT_QUIET
  ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS "${WORK}/demo.qimdoc")
  message(FATAL_ERROR "demo: exit ${code}\n${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "QIM_DEMO_DOCUMENT=${WORK}/demo.qimdoc" "${TEST}"
    --gtest_filter=ReachedGraph.RandomEditsOfTheDemonstrationRunWhatTheWholeGraphRuns
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT out MATCHES "\\[  PASSED  \\] 1 test")
  message(FATAL_ERROR "exit ${code}\n${out}\n${err}")
endif()
