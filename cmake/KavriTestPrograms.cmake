# How test programs are compiled and registered with CTest.

# GoogleTest and the standard headers most tests use are parsed once per test program.
set(KAVRI_TEST_PRECOMPILED_HEADERS
    <gtest/gtest.h> <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <map>
    <memory> <set> <string> <thread> <vector>)

# A unity build compiles a test program's files in batches, each batch one translation unit:
# most of a test file's compile time is the headers it shares with its neighbours. Names at
# file scope (anonymous namespaces and statics included) must therefore differ between the
# test files of one program; a clash is a compile error naming the symbol twice.
option(KAVRI_UNITY_TESTS "Compile each test program's files in batches (unity build)" ON)
set(KAVRI_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Test files per unity batch")

# The headers are precompiled once, by a small library of their own
# (Tests/Support/PrecompiledHeaders), and every test program reuses the result: the test programs
# share their compile flags, and a definition of a program's own (a test data folder, say) is one
# the headers do not read. Each program precompiling its own copy cost about 5 processor seconds a
# program in the sanitizer build.

# kavri_test_program(<target>): the test programs' warnings, precompiled headers and batches.
function(kavri_test_program target)
  target_compile_options(${target} PRIVATE ${KAVRI_TEST_WARNINGS})
  target_precompile_headers(${target} REUSE_FROM KavriTestPrecompiledHeaders)
  if(KAVRI_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVRI_UNITY_TEST_BATCH_SIZE})
    # g++ takes the batched files for headers and warns that test classes derive from
    # fixtures in anonymous namespaces; each file is still one test program's own.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
endfunction()

# kavri_discover_tests(<target> [COST <seconds>] [CASES_PER_ENTRY <n>] [SERIAL_SUITES <suite>...]
#                      [ENVIRONMENT <NAME=value>...]):
# registers the test program's suites with CTest once it is built, one entry "<target>.<Suite>"
# per suite, or with CASES_PER_ENTRY a longer suite cut into entries "<target>.<Suite>-1", "-2",
# ... of at most n cases (see KavriAddTestSuites.cmake); the SERIAL_SUITES run with nothing beside
# them. `ctest -R <Suite>` runs a suite; gtest's output names each case.
# COST, a suite's usual run time, lets a parallel run start the long suites first, so that they
# do not end it alone on one core (a clean build has no timings of its own to go by).
set(KAVRI_ADD_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KavriAddTestSuites.cmake)
# Suites of a program share processes in entries of about this many milliseconds of a sanitizer
# run (0: one process per suite), by the costs of cmake/TestSuiteCosts.txt
# (scripts/update-test-costs.sh writes it from a run's logs); their cases run shuffled by the
# seed. A changed cost file applies when a program is linked again.
set(KAVRI_TEST_SHARD_MILLISECONDS 20000 CACHE STRING "Milliseconds of suites per shared test process (0: a process per suite)")
# With a seed above 0 shared processes run their cases shuffled, so a case that passes only after
# (or before) another fails in every run.
set(KAVRI_TEST_SHUFFLE_SEED 1 CACHE STRING "The seed shared test processes shuffle their cases with (0: no shuffle)")
set(KAVRI_TEST_SUITE_COSTS ${CMAKE_CURRENT_LIST_DIR}/TestSuiteCosts.txt)

function(kavri_discover_tests target)
  cmake_parse_arguments(ARG "" "COST;CASES_PER_ENTRY" "SERIAL_SUITES;ENVIRONMENT" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_CASES_PER_ENTRY)
    set(ARG_CASES_PER_ENTRY 0)
  endif()
  list(JOIN ARG_SERIAL_SUITES "|" serial_suites)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS ${suites_file}
    COMMAND ${CMAKE_COMMAND} -D TEST_PROGRAM=$<TARGET_FILE:${target}> -D TEST_NAME=${target}
            -D OUTPUT=${suites_file} -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -D CASES_PER_ENTRY=${ARG_CASES_PER_ENTRY} "-DSERIAL_SUITES=${serial_suites}"
            -D SHARD_MILLISECONDS=${KAVRI_TEST_SHARD_MILLISECONDS} -D SUITE_COSTS=${KAVRI_TEST_SUITE_COSTS}
            -D DEFAULT_SUITE_MILLISECONDS=1000 -D SHUFFLE_SEED=${KAVRI_TEST_SHUFFLE_SEED}
            -P ${KAVRI_ADD_TEST_SUITES_SCRIPT}
    VERBATIM)
  # A program not built yet shows as one failing entry instead of silently running nothing.
  # The environment is given here, at configure time, and read by the entries' properties.
  file(WRITE ${include_file}
       "set(kavri_test_environment [==[${ARG_ENVIRONMENT}]==])\n"
       "set(kavri_test_cost ${ARG_COST})\n"
       "if(EXISTS [==[${suites_file}]==])\n"
       "  include([==[${suites_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
