# kavri_add_module(<Name> DIRECTORY <dir> [DEPENDS <targets>...] [TEST_DEPENDS <targets>...]
#                  [TEST_SERIAL_SUITES <suites>...])
# kavri_add_module(<Name> SOURCE_DIRS <dirs or files>... [TEST_DIRS <dirs>...] [DEPENDS ...] [TEST_DEPENDS ...])
# One static library per subsystem: every .c and .cpp below <dir> outside Tests folders and
# outside sub-folders with a CMakeLists.txt of their own (each a library of its own, added by
# the enclosing folder's CMakeLists.txt). The Tests folder (when present) becomes the test
# program <Name>Tests, run through CTest; the TEST_SERIAL_SUITES run with nothing beside them.
# The second form serves a folder holding two libraries: the library takes every .c and .cpp
# below the listed folders and the listed .c and .cpp files (a listed header is owned, not
# compiled), the test program the .cpp directly in TEST_DIRS.
#
# kavri_declare_target(<target> DIRECTORY <dir> | SOURCE_DIRS <dirs or files>... [DEPENDS <targets>...])
# The same declaration for a target made by hand (a program, a shared, module or object library,
# a test program with a set-up of its own): what it owns and what it uses, linked here.
#
# These calls are the one table of dependencies. DEPENDS names every target of the tree whose
# headers the target includes or that it links (the test program also uses TEST_DEPENDS); the
# folders and files named own the sources and headers in them (the most specific one wins).
# scripts/check-layers.sh reads the calls from the CMake files and checks every include and link
# line against them, and every declared target against the files: one of them includes a header
# of it, or it is linked for its objects alone (it has no header, or it defines main()); a
# library without sources yet declares where its first sources will stand. Static and object
# libraries link their DEPENDS publicly, other targets privately; a PRIVATE or PUBLIC among the
# DEPENDS applies to the names after it.

include(${CMAKE_CURRENT_LIST_DIR}/KavriTestPrograms.cmake)

# A library, like a test program, compiles its files in batches (see KavriTestPrograms.cmake):
# most of a file's compile time is the headers it shares with its neighbours. Names at file scope
# (anonymous namespaces and statics included) must differ between the files of one library.
option(KAVRI_UNITY_LIBRARIES "Compile each library's files in batches (unity build)" ON)
set(KAVRI_UNITY_LIBRARY_BATCH_SIZE 16 CACHE STRING "Library files per unity batch")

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
  cmake_parse_arguments(ARG "" "DIRECTORY" "SOURCE_DIRS;TEST_DIRS;DEPENDS;TEST_DEPENDS;TEST_SERIAL_SUITES" ${ARGN})
  if(ARG_DIRECTORY)
    set(ARG_SOURCE_DIRS ${ARG_DIRECTORY})
  endif()
  set(sources)
  foreach(entry IN LISTS ARG_SOURCE_DIRS)
    if(IS_DIRECTORY ${entry})
      # Below the folder, not above it: Tests/Support is a library of its own.
      file(GLOB_RECURSE found RELATIVE ${entry} CONFIGURE_DEPENDS ${entry}/*.cpp ${entry}/*.c)
      list(FILTER found EXCLUDE REGEX "(^|/)Tests/")
      # A sub-folder with a CMakeLists.txt of its own holds a library of its own.
      file(GLOB_RECURSE nested RELATIVE ${entry} CONFIGURE_DEPENDS ${entry}/*/CMakeLists.txt)
      foreach(list_file IN LISTS nested)
        get_filename_component(folder ${list_file} DIRECTORY)
        list(FILTER found EXCLUDE REGEX "^${folder}/")
      endforeach()
      list(TRANSFORM found PREPEND ${entry}/)
      list(APPEND sources ${found})
    elseif(entry MATCHES "\\.(c|cpp)$")
      list(APPEND sources ${entry})
    endif()
  endforeach()
  if(NOT sources)
    # A subsystem whose first sources have not landed yet still gives a (empty) library.
    # Written only when its content changes, so a second configure rebuilds nothing.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}Empty.cpp)
    file(CONFIGURE OUTPUT ${placeholder} CONTENT "")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  if(KAVRI_UNITY_LIBRARIES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVRI_UNITY_LIBRARY_BATCH_SIZE})
    # g++ takes the batched files for headers and warns about types from their anonymous
    # namespaces inside the library's own classes.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KAVRI_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})

  set(tests)
  if(ARG_DIRECTORY)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${ARG_DIRECTORY}/Tests/*.cpp)
  elseif(ARG_TEST_DIRS)
    list(TRANSFORM ARG_TEST_DIRS APPEND /*.cpp)
    file(GLOB tests CONFIGURE_DEPENDS ${ARG_TEST_DIRS})
  endif()
  kavri_filter_test_sources(tests ${tests})
  if(KAVRI_BUILD_TESTS AND tests)
    add_executable(${name}Tests ${tests})
    kavri_test_program(${name}Tests)
    target_link_libraries(${name}Tests PRIVATE ${name} ${ARG_TEST_DEPENDS} GTest::gtest GTest::gmock)
    kavri_discover_tests(${name}Tests SERIAL_SUITES ${ARG_TEST_SERIAL_SUITES}
                         ENVIRONMENT "KAVRI_TEST_DATA=${PROJECT_SOURCE_DIR}/Tests/Data")
  endif()
endfunction()

function(kavri_declare_target target)
  cmake_parse_arguments(ARG "" "DIRECTORY" "SOURCE_DIRS;DEPENDS" ${ARGN})
  if(NOT ARG_DIRECTORY AND NOT ARG_SOURCE_DIRS)
    message(FATAL_ERROR "kavri_declare_target(${target}): name the folders or files it owns (DIRECTORY or SOURCE_DIRS)")
  endif()
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
    set(scope PUBLIC)
  else()
    set(scope PRIVATE)
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${target} ${scope} ${ARG_DEPENDS})
  endif()
endfunction()
