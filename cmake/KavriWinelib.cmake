# The Winelib build (KAVRI_WINELIB=ON): the Direct3D 9 device compiled by wineg++ against Wine's
# own d3d9.h, linked with the other libraries of this tree into programs that wine64 runs.
#
# Only the targets that kavri_winelib_sources names compile through wineg++ (the compiler of the
# tree is swapped for it, every flag kept); kavri_winelib_program links a program with wineg++
# into <name>.exe.so. The tree must be a g++ tree without sanitizers: wineg++ drives g++, and the
# sanitizer runtimes do not load inside a Wine process.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "KAVRI_WINELIB needs a g++ tree (CXX=g++): wineg++ compiles with g++")
endif()
if(KAVRI_SANITIZE)
  message(FATAL_ERROR "KAVRI_WINELIB cannot be combined with KAVRI_SANITIZE: Wine loads no sanitizer runtime")
endif()
# A Winelib program is a shared object that Wine's loader maps: every library linked into it is
# position-independent code.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Wine loads the program as a library, after the C++ runtime: the C++ runtime's own code keeps
# its operator new while ours would take the inline code's, and each would free the other's
# blocks. The memory manager therefore leaves the global operators alone here, as under a
# sanitizer.
set(KAVRI_REPLACE_GLOBAL_NEW 0)
find_program(KAVRI_WINEGXX NAMES wineg++-stable wineg++ REQUIRED)
find_program(KAVRI_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KAVRI_WINE_LOADER NAMES wine64-stable wine64 REQUIRED)
find_program(KAVRI_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KAVRI_WINESERVER NAMES wineserver-stable wineserver REQUIRED)
find_program(KAVRI_XVFB Xvfb)
# The prefix every Winelib test shares: made once, by the first test that runs (a fixture).
set(KAVRI_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KAVRI_WINELIB_RUN ${PROJECT_SOURCE_DIR}/cmake/winelib-run.sh)
message(STATUS "Winelib: ${KAVRI_WINEGXX}, loader ${KAVRI_WINE_LOADER}, prefix ${KAVRI_WINE_PREFIX}")

# kavri_winelib_sources(<target>): the target's sources compile through wineg++.
function(kavri_winelib_sources target)
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/winelib-compile.sh;${KAVRI_WINEGXX}")
endfunction()

# kavri_winelib_program(<target>): the program links through wineg++ as a console Winelib
# program <target>.exe.so, which wine64 runs (cmake/winelib-run.sh). Its own sources compile
# with g++ unless kavri_winelib_sources says otherwise (only sources that include Wine's headers
# need it).
function(kavri_winelib_program target)
  # A shared object, not an executable: -fPIC where CMake would give an executable -fPIE.
  target_compile_options(${target} PRIVATE -fPIC)
  # winebuild rewrites the constructor table of the linked object (--fixup-ctors), which it
  # finds where GNU ld lays it out, not where lld does.
  target_link_options(${target} PRIVATE -fuse-ld=bfd)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE OFF
    SUFFIX ".exe.so"
    CXX_LINKER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/winelib-compile.sh;${KAVRI_WINEGXX};-mconsole")
endfunction()

set(KAVRI_WINELIB_TEST_ENVIRONMENT
    "KAVRI_WINE_PREFIX=${KAVRI_WINE_PREFIX};KAVRI_WINE_LOADER=${KAVRI_WINE_LOADER};KAVRI_WINESERVER=${KAVRI_WINESERVER};KAVRI_XVFB=${KAVRI_XVFB}")
# The set-up every Winelib test needs first: the prefix, made once under the build folder.
if(KAVRI_BUILD_TESTS)
  add_test(NAME KavriWinePrefix COMMAND ${KAVRI_WINELIB_RUN} --prefix-only)
  set_tests_properties(KavriWinePrefix PROPERTIES
    FIXTURES_SETUP KavriWinePrefix TIMEOUT 300 ENVIRONMENT "${KAVRI_WINELIB_TEST_ENVIRONMENT}")
endif()

# kavri_winelib_test(<name> <program target> [args...]): a CTest entry running the program
# under wine64 (and under an Xvfb of its own when no display is set).
function(kavri_winelib_test name program)
  add_test(NAME ${name} COMMAND ${KAVRI_WINELIB_RUN} $<TARGET_FILE:${program}> ${ARGN})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED KavriWinePrefix TIMEOUT 300 ENVIRONMENT "${KAVRI_WINELIB_TEST_ENVIRONMENT}")
endfunction()
