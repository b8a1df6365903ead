# kavri_add_module(<Name> DIRECTORY <dir> [DEPENDS <targets>...] [TEST_DEPENDS <targets>...])
# kavri_add_module(<Name> SOURCE_DIRS <dirs or files>... TEST_DIRS <dirs>... [DEPENDS ...] [TEST_DEPENDS ...])
# One static library per subsystem: every .cpp below <dir> except its Tests folder. The
# Tests folder (when present) becomes the test program <Name>Tests, run through CTest.
# The second form serves a folder holding two libraries: the library takes every .cpp below
# the listed folders (and the listed files), the test program the .cpp directly in TEST_DIRS.

set(KAVRI_TEST_PRECOMPILED_HEADERS
    <gtest/gtest.h> <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <map>
    <memory> <set> <string> <thread> <vector>)

# A build that runs only some suites (the ThreadSanitizer stage) compiles only the test files
# that define a suite whose name matches this expression, every support file (one that defines
# no test) and every file that sets up the whole program (a global test environment); empty
# compiles every test file.
set(KAVRI_TEST_SUITE_FILTER "" CACHE STRING "Regular expression over test suite names: compile only the test files with a matching suite")

# kavri_filter_test_sources(<out-var> <files>...): the files KAVRI_TEST_SUITE_FILTER keeps.
function(kavri_filter_test_sources out)
  if(NOT KAVRI_TEST_SUITE_FILTER)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(kept)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} definitions REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\(")
    file(STRINGS ${file} environments REGEX "AddGlobalTestEnvironment" LIMIT_COUNT 1)
    set(keep TRUE)
    if(definitions AND NOT environments)
      set(keep FALSE)
      foreach(line IN LISTS definitions)
        string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\3" suite "${line}")
        if(suite MATCHES "${KAVRI_TEST_SUITE_FILTER}")
          set(keep TRUE)
          break()
        endif()
      endforeach()
    endif()
    if(keep)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(kavri_add_module name)
  cmake_parse_arguments(ARG "" "DIRECTORY" "SOURCE_DIRS;TEST_DIRS;DEPENDS;TEST_DEPENDS" ${ARGN})
  if(ARG_DIRECTORY)
    set(ARG_SOURCE_DIRS ${ARG_DIRECTORY})
  endif()
  set(sources)
  foreach(entry IN LISTS ARG_SOURCE_DIRS)
    if(IS_DIRECTORY ${entry})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${entry}/*.cpp ${entry}/*.c)
      list(APPEND sources ${found})
    else()
      list(APPEND sources ${entry})
    endif()
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/Tests/")
  if(NOT sources)
    # A subsystem whose first sources have not landed yet still gives a (empty) library.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}Empty.cpp)
    file(WRITE ${placeholder} "")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KAVRI_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})

  if(ARG_DIRECTORY)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${ARG_DIRECTORY}/Tests/*.cpp)
  else()
    list(TRANSFORM ARG_TEST_DIRS APPEND /*.cpp)
    file(GLOB tests CONFIGURE_DEPENDS ${ARG_TEST_DIRS})
  endif()
  kavri_filter_test_sources(tests ${tests})
  if(KAVRI_BUILD_TESTS AND tests)
    add_executable(${name}Tests ${tests})
    target_compile_options(${name}Tests PRIVATE ${KAVRI_TEST_WARNINGS})
    target_link_libraries(${name}Tests PRIVATE ${name} ${ARG_TEST_DEPENDS} GTest::gtest GTest::gmock)
    # GoogleTest and the standard headers most tests use are parsed once per test program.
    target_precompile_headers(${name}Tests PRIVATE ${KAVRI_TEST_PRECOMPILED_HEADERS})
    gtest_discover_tests(${name}Tests DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "KAVRI_TEST_DATA=${PROJECT_SOURCE_DIR}/Tests/Data")
  endif()
endfunction()
