# The memory allocator of the programs that stand for the application: qim-sheet,
# its paused copy and the benchmarks, so that the benchmarks' figures are the
# application's. mimalloc frees a closed document's many small blocks several
# times faster than glibc and keeps drawing on threads from contending in malloc.
# The test programs keep the system allocator: the sanitizers and valgrind
# replace it with their own.
#
# QIM_ALLOCATOR: auto (mimalloc when found), mimalloc (required) or system.
# Sanitized and fuzz builds always use the system allocator.
set(QIM_ALLOCATOR auto CACHE STRING "Allocator of qim-sheet and the benchmarks: auto, mimalloc or system")
set_property(CACHE QIM_ALLOCATOR PROPERTY STRINGS auto mimalloc system)

set(QIM_ALLOCATOR_USED system)
if(QIM_SANITIZE OR QIM_SANITIZE_THREAD OR QIM_FUZZ)
  if(QIM_ALLOCATOR STREQUAL "mimalloc")
    message(WARNING "QIM_ALLOCATOR=mimalloc is ignored in a sanitized build: the sanitizer brings its own")
  endif()
elseif(QIM_ALLOCATOR STREQUAL "mimalloc")
  find_package(mimalloc 2.0 REQUIRED)
  set(QIM_ALLOCATOR_USED mimalloc)
elseif(QIM_ALLOCATOR STREQUAL "auto")
  find_package(mimalloc 2.0 QUIET)
  if(mimalloc_FOUND)
    set(QIM_ALLOCATOR_USED mimalloc)
  endif()
elseif(NOT QIM_ALLOCATOR STREQUAL "system")
  message(FATAL_ERROR "QIM_ALLOCATOR must be auto, mimalloc or system, not '${QIM_ALLOCATOR}'")
endif()
message(STATUS "Allocator of qim-sheet and the benchmarks: ${QIM_ALLOCATOR_USED}")

# What a program links to take the allocator; QIM_ALLOCATOR_MIMALLOC tells its
# code whose statistics to read.
add_library(QimAllocator INTERFACE)
set(CMAKE_LINK_LIBRARY_USING_QIM_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_QIM_NEEDED_SUPPORTED TRUE)
if(QIM_ALLOCATOR_USED STREQUAL "mimalloc")
  # The program calls nothing of it: keep it needed, ahead of libc, so that its
  # malloc and free replace the system's for the whole process.
  target_link_libraries(QimAllocator INTERFACE "$<LINK_LIBRARY:QIM_NEEDED,mimalloc>")
  target_compile_definitions(QimAllocator INTERFACE QIM_ALLOCATOR_MIMALLOC=1)
endif()
