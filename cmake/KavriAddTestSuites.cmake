# Run at build time, after a test program links (see kavri_discover_tests): lists the
# program's tests and writes one CTest entry per test suite, "<program>.<suite>", which runs the
# whole suite in one process. A process start of a sanitizer build costs more than most of its
# tests, so one process per suite rather than per case; gtest still names each failing case.
#
# Variables: TEST_PROGRAM (path), TEST_NAME (the program's name), OUTPUT (the CTest file to
# write), WORKING_DIRECTORY, CASES_PER_ENTRY (0 for whole suites), SERIAL_SUITES (suite names
# separated by "|", whose entries CTest runs alone: they time what the machine does). The entries take their
# environment and cost from the variables kavri_test_environment and kavri_test_cost, which the
# including file sets.
#
# With CASES_PER_ENTRY, a suite of more cases than that is cut into entries of at most that many,
# "<program>.<suite>-1", "-2", ...: for programs whose every case starts a player and takes
# seconds, so that a suite that grows never outlasts CTest's per-entry timeout on a busy machine,
# and its parts run side by side on a free one.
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
set(listed "")
foreach(line IN LISTS lines)
  if(line MATCHES "^DISABLED_")
    set(listed "")
    continue()
  endif()
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    set(listed ${CMAKE_MATCH_1})
    string(REGEX REPLACE "/[0-9]+$" "" suite "${listed}")
    string(REGEX REPLACE "^.*/" "" suite "${suite}")
    if(NOT suite IN_LIST suites)
      list(APPEND suites ${suite})
      set(filter_${suite})
      set(cases_${suite})
    endif()
    list(APPEND filter_${suite} "${listed}.*")
  elseif(listed AND line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)( +#.*)?$")
    set(case ${CMAKE_MATCH_1})
    if(NOT case MATCHES "^DISABLED_")
      list(APPEND cases_${suite} "${listed}.${case}")
    endif()
  endif()
endforeach()

set(script "")
# add_entry(<name> <filter>): one CTest entry running the cases the gtest filter names.
string(REPLACE "|" ";" serial_suites "${SERIAL_SUITES}")
macro(add_entry name filter)
  string(APPEND script "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
         " ENVIRONMENT \"\${kavri_test_environment}\" COST \"\${kavri_test_cost}\"")
  if(suite IN_LIST serial_suites)
    string(APPEND script " RUN_SERIAL TRUE")
  endif()
  string(APPEND script ")\n")
endmacro()
if(NOT CASES_PER_ENTRY)
  set(CASES_PER_ENTRY 0)
endif()
foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  if(CASES_PER_ENTRY GREATER 0 AND count GREATER CASES_PER_ENTRY)
    set(part 0)
    set(first 0)
    while(first LESS count)
      math(EXPR part "${part} + 1")
      math(EXPR length "${count} - ${first}")
      if(length GREATER CASES_PER_ENTRY)
        set(length ${CASES_PER_ENTRY})
      endif()
      list(SUBLIST cases_${suite} ${first} ${length} chunk)
      list(JOIN chunk ":" filter)
      add_entry("${TEST_NAME}.${suite}-${part}" "${filter}")
      math(EXPR first "${first} + ${length}")
    endwhile()
  else()
    list(JOIN filter_${suite} ":" filter)
    add_entry("${TEST_NAME}.${suite}" "${filter}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
