# Installs the build into a temporary prefix, then configures, builds and
# runs the consumer project against that prefix: a program linked with the
# module, and a loader that opens the module by its path. Removes everything
# it made.
#
# -DBUILD_DIR=... -DCONSUMER_DIR=... -DCXX_COMPILER=... -DGENERATOR=...
# -DMAKE_PROGRAM=... -DBUILD_TYPE=... [-DSANITIZE_FLAGS=...]
cmake_minimum_required(VERSION 3.25)
string(RANDOM LENGTH 10 suffix)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(scratch "$ENV{TMPDIR}/qim-install-${suffix}")
else()
  set(scratch "/tmp/qim-install-${suffix}")
endif()
set(prefix "${scratch}/prefix")
set(consumer_build "${scratch}/consumer")
file(MAKE_DIRECTORY "${scratch}")

# Runs one step; on failure records it and stops the remaining steps.
set(failure "")
macro(step name)
  if(failure STREQUAL "")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      set(failure "${name} failed (${rc}):\n${out}")
    endif()
  endif()
endmacro()

step("installing" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
step("configuring the consumer" ${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${consumer_build}" -G "${GENERATOR}"
  "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
  "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"
  "-DCMAKE_CXX_FLAGS=${SANITIZE_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE_FLAGS}")
step("building the consumer" ${CMAKE_COMMAND} --build "${consumer_build}")
step("running the consumer" "${consumer_build}/consumer")
set(consumer_out "${out}")
if(failure STREQUAL "")
  file(READ "${consumer_build}/module-path.txt" module)
  step("loading the installed module" "${consumer_build}/loader" "${module}")
  message(STATUS "${consumer_out}${out}")
endif()

file(REMOVE_RECURSE "${scratch}")
if(NOT failure STREQUAL "")
  message(FATAL_ERROR "${failure}")
endif()
