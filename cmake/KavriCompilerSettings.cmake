# Warnings, processor flags, debug information, linker, ccache and sanitizer switches shared
# by every target.

find_program(KAVRI_CCACHE ccache)
if(KAVRI_CCACHE)
  # The test programs use precompiled headers: ccache reuses their results only when it may
  # ignore the macros and file times a precompiled header carries.
  set(KAVRI_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KAVRI_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${KAVRI_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KAVRI_CCACHE_LAUNCHER})
  # clang stamps a precompiled header with the times of the headers in it; a stamped header
  # and every file compiled with it never come out of the cache.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

# Debug information is most of the compile and link time of an optimised build. "lines" keeps
# the line tables, so sanitizer reports and debugger backtraces still name files and lines.
set(KAVRI_DEBUG_INFO "full" CACHE STRING "Debug information: full (as the build type gives), lines (-g1) or none (-g0)")
set_property(CACHE KAVRI_DEBUG_INFO PROPERTY STRINGS full lines none)
if(KAVRI_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(KAVRI_DEBUG_INFO STREQUAL "none")
  add_compile_options(-g0)
elseif(NOT KAVRI_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "KAVRI_DEBUG_INFO must be 'full', 'lines' or 'none', not '${KAVRI_DEBUG_INFO}'")
endif()

# lld links the test programs much faster than the default linker; without it
# (KAVRI_USE_LLD=OFF, or lld missing) the toolchain's own linker is used.
option(KAVRI_USE_LLD "Link with lld when it is installed" ON)
if(KAVRI_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KAVRI_HAVE_LLD)
  if(KAVRI_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Log lines name a source file by its path in the source tree ("Platform/Windows/X.cpp"), never by
# the build machine's folders: the absolute path, and the relative one ccache's base_dir gives.
file(RELATIVE_PATH KAVRI_SOURCE_FROM_BUILD "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= -fmacro-prefix-map=${KAVRI_SOURCE_FROM_BUILD}/=)

# -mcx16: the lock-free stacks and queues swap a pointer together with a 64-bit change
# counter in one 16-byte compare-and-swap (cmpxchg16b).
add_compile_options(-mcx16 -msse2 -fno-strict-aliasing)

set(KAVRI_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# CI builds with warnings as errors so that no warning settles in unnoticed.
option(KAVRI_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(KAVRI_WARNINGS_AS_ERRORS)
  list(APPEND KAVRI_WARNINGS -Werror)
endif()
# Test programs: g++ 12 reports impossible copies inside its own std::string and std::vector
# when tests build strings and byte vectors at -O3 (-Wrestrict, -Warray-bounds,
# -Wstringop-*); these stay on for the engine's own libraries.
set(KAVRI_TEST_WARNINGS ${KAVRI_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KAVRI_TEST_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
endif()
# An expectation under an unbraced `if` is one statement to the reader, but GoogleTest's macros
# open an `if`/`else` of their own, which g++ reports as an ambiguous else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KAVRI_TEST_WARNINGS -Wno-dangling-else)
endif()

# The memory manager replaces the global operator new/delete so that every allocation is
# labelled. Sanitizers bring their own allocator, so a sanitizer build leaves them alone.
set(KAVRI_REPLACE_GLOBAL_NEW 1)
# A sanitizer's Debug build compiles at -O1, the level the sanitizers recommend: unoptimized
# code runs the checked programs (every suite, the player each end-to-end case starts) two to
# three times slower and gains nothing the reports need. Frame pointers stay and sibling calls
# stay calls, so every report keeps its whole stack.
macro(kavri_sanitizer_optimization)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-O1 -fno-optimize-sibling-calls)
  endif()
endmacro()
if(KAVRI_SANITIZE STREQUAL "address")
  # float-cast-overflow is named on its own: a float converted to an integer that cannot hold it
  # (a script's NaN or 1e30 reaching an int) ends the test program. clang's undefined group holds
  # it already; g++'s does not.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # The checks' static data hold about 750,000 pointers per test program, which the loader
  # of a position-independent executable relocates at every start (a third of a test
  # process's start-up); these programs are never shipped, so they are linked at a fixed
  # address.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  set(KAVRI_REPLACE_GLOBAL_NEW 0)
  kavri_sanitizer_optimization()
elseif(KAVRI_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(KAVRI_REPLACE_GLOBAL_NEW 0)
  kavri_sanitizer_optimization()
elseif(NOT KAVRI_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KAVRI_SANITIZE must be empty, 'address' or 'thread', not '${KAVRI_SANITIZE}'")
endif()

# Shared libraries link with every name they use resolved (KAVRI_NO_UNDEFINED_LINK_OPTIONS),
# except in clang's sanitizer builds: clang puts the sanitizer runtime in the executable only,
# and a library's calls into it are resolved when the executable loads the library.
set(KAVRI_NO_UNDEFINED_LINK_OPTIONS -Wl,--no-undefined)
if(KAVRI_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(KAVRI_NO_UNDEFINED_LINK_OPTIONS)
endif()

# Fuzz builds instrument the static libraries for libFuzzer's coverage feedback (the fuzz
# targets instrument their own files too); only the fuzz programs link the fuzzer's own main.
# The test programs, tools and benchmarks of the same build feed no fuzzer and stay without the
# counters and comparison hooks.
if(KAVRI_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KAVRI_BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
  endif()
  # The dense hash tables' and the standard library's own code is left without coverage: their
  # loops compare keys on every step, and those comparison hooks cost the fuzz targets about a
  # third of their time while telling the fuzzer nothing about the data read. Neither Ninja nor
  # ccache reads the list itself, so the compile commands name a copy in the build folder whose
  # name carries a digest of the list: a changed list changes every command and recompiles what
  # it covers. The copy is named from the build folder (where Ninja compiles), so the flag, and
  # ccache's results, are the same in every checkout of the tree.
  set(fuzz_coverage_ignorelist ${PROJECT_SOURCE_DIR}/cmake/FuzzCoverageIgnorelist.txt)
  file(SHA1 ${fuzz_coverage_ignorelist} fuzz_coverage_ignorelist_digest)
  string(SUBSTRING ${fuzz_coverage_ignorelist_digest} 0 16 fuzz_coverage_ignorelist_digest)
  set(fuzz_coverage_ignorelist_copy FuzzCoverageIgnorelist-${fuzz_coverage_ignorelist_digest}.txt)
  configure_file(${fuzz_coverage_ignorelist} ${CMAKE_BINARY_DIR}/${fuzz_coverage_ignorelist_copy} COPYONLY)
  set(KAVRI_FUZZ_COVERAGE_OPTIONS -fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${fuzz_coverage_ignorelist_copy})
  # The libraries no fuzz target reads its input through (the graphics devices and the loops that
  # drive them, input, the immediate-mode GUI, the platform's own layers) compile without the
  # counters: they cost every suite and player of the build their time and tell no fuzzer
  # anything. A new library is covered until it is named here.
  set(KAVRI_FUZZ_UNCOVERED_LIBRARIES
      GfxDevice GfxDeviceGLCommon GfxDeviceOpenGL GfxDeviceGLES GfxDeviceD3D9 GfxDeviceD3D11 RenderLoops
      Lighting Input IMGUI DelayedCalls PlayerManagers PlatformWindows KavriWin32 KavriWGL KavriV4L2
      KavriTess KavriTLSF)
  add_compile_options("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>,$<NOT:$<IN_LIST:$<TARGET_PROPERTY:NAME>,${KAVRI_FUZZ_UNCOVERED_LIBRARIES}>>>:${KAVRI_FUZZ_COVERAGE_OPTIONS}>")
endif()
