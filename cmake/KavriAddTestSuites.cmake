# Run at build time, after a test program links (see kavri_discover_tests): lists the
# program's tests and writes one CTest entry per test suite, "<program>.<suite>", which runs the
# whole suite in one process. A process start of a sanitizer build costs more than most of its
# tests, so one process per suite rather than per case; gtest still names each failing case.
#
# Variables: TEST_PROGRAM (path), TEST_NAME (the program's name), OUTPUT (the CTest file to
# write), WORKING_DIRECTORY, CASES_PER_ENTRY (0 for whole suites), SERIAL_SUITES (suite names
# separated by "|", whose entries CTest runs alone: they time what the machine does),
# SHARD_MILLISECONDS, SUITE_COSTS and SHUFFLE_SEED (below). The entries take their environment
# and cost from the variables kavri_test_environment and kavri_test_cost, which the including
# file sets.
#
# With SHARD_MILLISECONDS, a program's suites share processes: consecutive suites join one entry,
# "<program>.<suite>+<suite>+...", until their usual run time reaches that many milliseconds
# (SUITE_COSTS, a file of "<program>.<suite> <milliseconds>" lines measured in a sanitizer run;
# a suite it lacks counts DEFAULT_SUITE_MILLISECONDS). A sanitized process start, and the
# managed runtime a scripting program starts once per process, cost more than most suites, and
# entries of about that length still spread over the cores. With a SHUFFLE_SEED above 0 the cases
# of a shared entry run shuffled with it, so a case that passes only after (or before) another
# shows up instead of in some later grouping. `ctest -R <suite>` still finds the entry.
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
# entry_cost: the entry's expected seconds, by which a parallel run starts the longest first (the
# program's own COST unless a shard knows better).
set(entry_cost "\${kavri_test_cost}")
macro(add_entry name filter)
  string(APPEND script "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==]${extra_arguments})\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
         " ENVIRONMENT \"\${kavri_test_environment}\" COST \"${entry_cost}\"")
  if(suite IN_LIST serial_suites)
    string(APPEND script " RUN_SERIAL TRUE")
  endif()
  string(APPEND script ")\n")
endmacro()
if(NOT CASES_PER_ENTRY)
  set(CASES_PER_ENTRY 0)
endif()
if(NOT SHARD_MILLISECONDS)
  set(SHARD_MILLISECONDS 0)
endif()
set(extra_arguments "")

if(CASES_PER_ENTRY EQUAL 0 AND SHARD_MILLISECONDS GREATER 0)
  if(SUITE_COSTS AND EXISTS "${SUITE_COSTS}")
    file(STRINGS "${SUITE_COSTS}" cost_lines REGEX "^${TEST_NAME}\\.[A-Za-z0-9_]+ [0-9]+$")
    foreach(cost_line IN LISTS cost_lines)
      if(cost_line MATCHES "^[^.]+\\.([A-Za-z0-9_]+) ([0-9]+)$")
        set(cost_of_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
      endif()
    endforeach()
  endif()
  set(shard_suites)
  set(shard_filter)
  set(shard_cost 0)
  # add_shard(): the suites gathered so far as one shuffled entry.
  macro(add_shard)
    if(shard_suites)
      list(JOIN shard_suites "+" shard_name)
      list(JOIN shard_filter ":" filter)
      if(SHUFFLE_SEED GREATER 0)
        set(extra_arguments " [==[--gtest_shuffle]==] [==[--gtest_random_seed=${SHUFFLE_SEED}]==]")
      endif()
      set(suite "") # a shard never runs alone
      math(EXPR entry_cost "(${shard_cost} + 999) / 1000")
      add_entry("${TEST_NAME}.${shard_name}" "${filter}")
      set(extra_arguments "")
      set(entry_cost "\${kavri_test_cost}")
    endif()
    set(shard_suites)
    set(shard_filter)
    set(shard_cost 0)
  endmacro()
  foreach(suite IN LISTS suites)
    if(suite IN_LIST serial_suites)
      list(JOIN filter_${suite} ":" filter)
      add_entry("${TEST_NAME}.${suite}" "${filter}")
      continue()
    endif()
    if(DEFINED cost_of_${suite})
      set(cost ${cost_of_${suite}})
    else()
      set(cost ${DEFAULT_SUITE_MILLISECONDS})
    endif()
    # A suite longer than a shard runs in parts of its cases, as many as shards it fills.
    if(cost GREATER SHARD_MILLISECONDS)
      list(LENGTH cases_${suite} count)
      math(EXPR parts "(${cost} + ${SHARD_MILLISECONDS} - 1) / ${SHARD_MILLISECONDS}")
      if(parts GREATER count)
        set(parts ${count})
      endif()
      math(EXPR entry_cost "(${cost} / ${parts} + 999) / 1000")
      set(part 0)
      set(first 0)
      while(first LESS count)
        math(EXPR part "${part} + 1")
        # Parts of equal case counts, the first ones a case longer.
        math(EXPR length "(${count} - ${first} + ${parts} - ${part}) / (${parts} - ${part} + 1)")
        list(SUBLIST cases_${suite} ${first} ${length} chunk)
        list(JOIN chunk ":" filter)
        add_entry("${TEST_NAME}.${suite}-${part}" "${filter}")
        math(EXPR first "${first} + ${length}")
      endwhile()
      set(entry_cost "\${kavri_test_cost}")
      continue()
    endif()
    list(APPEND shard_suites ${suite})
    list(APPEND shard_filter ${filter_${suite}})
    math(EXPR shard_cost "${shard_cost} + ${cost}")
    if(shard_cost GREATER_EQUAL SHARD_MILLISECONDS)
      add_shard()
    endif()
  endforeach()
  add_shard()
  file(WRITE "${OUTPUT}" "${script}")
  return()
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
