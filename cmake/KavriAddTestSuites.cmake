# Run at build time, after a test program links (see kavri_discover_tests): lists the
# program's tests and writes one CTest entry per test suite, "<program>.<suite>", which runs the
# whole suite in one process. A process start of a sanitizer build costs more than most of its
# tests, so one process per suite rather than per case; gtest still names each failing case.
#
# Variables: TEST_PROGRAM (path), TEST_NAME (the program's name), OUTPUT (the CTest file to
# write), WORKING_DIRECTORY. The entries take their environment and cost from the variables
# kavri_test_environment and kavri_test_cost, which the including file sets.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# Suite lines start in the first column: "Suite.", "Prefix/Suite." for value-parameterised
# suites, "Suite/0.  # TypeParam = ..." for typed ones. Every instantiation of one suite joins
# its entry; the gtest filter names each listed form exactly.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^DISABLED_")
    continue()
  endif()
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    set(listed ${CMAKE_MATCH_1})
    string(REGEX REPLACE "/[0-9]+$" "" suite "${listed}")
    string(REGEX REPLACE "^.*/" "" suite "${suite}")
    if(NOT suite IN_LIST suites)
      list(APPEND suites ${suite})
      set(filter_${suite})
    endif()
    list(APPEND filter_${suite} "${listed}.*")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  list(JOIN filter_${suite} ":" filter)
  set(name "${TEST_NAME}.${suite}")
  string(APPEND script "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
         " ENVIRONMENT \"\${kavri_test_environment}\" COST \"\${kavri_test_cost}\")\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
