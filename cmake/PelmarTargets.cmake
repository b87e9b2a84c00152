# Helpers that give every library, test, fuzzer and benchmark the same flags.

set(PELMAR_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)

add_library(pelmar_flags INTERFACE)
target_include_directories(pelmar_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(pelmar_flags INTERFACE Threads::Threads)
if(PELMAR_SANITIZE)
  # Line tables are all the sanitizers' reports need, and much cheaper to
  # build and link than full debug information.
  target_compile_options(pelmar_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -gline-tables-only)
  target_link_options(pelmar_flags INTERFACE -fsanitize=address,undefined)
endif()

# The sanitizer build's own libraries and programs (the code the game runs)
# compile at PELMAR_SANITIZE_OPT: -O1 keeps every sanitizer check and runs the
# game's frames several times faster than -O0. The test and fuzzer sources stay
# at the build type's level: they are many and run briefly. So do the folders
# PELMAR_SANITIZE_OPT_SKIP names: a game run spends its time in the software GL
# driver, the platform layer and the sanitizers' runtime, hardly any in game/,
# whose libraries are half of the build's library code.
set(PELMAR_SANITIZE_OPT -O1 CACHE STRING "Optimisation of the sanitizer build's libraries and programs")
set(PELMAR_SANITIZE_OPT_SKIP "game" CACHE STRING
    "Folders (a regular expression on the path from the source root) whose libraries stay at the build type's level")
function(pelmar_sanitize_opt target)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(PELMAR_SANITIZE_OPT_SKIP AND rel MATCHES "^(${PELMAR_SANITIZE_OPT_SKIP})(/|$)")
    return()
  endif()
  if(PELMAR_SANITIZE AND PELMAR_SANITIZE_OPT)
    target_compile_options(${target} PRIVATE ${PELMAR_SANITIZE_OPT})
  endif()
endfunction()
if(PELMAR_COVERAGE)
  # Source-based coverage: every run of an instrumented program writes its counts
  # to LLVM_PROFILE_FILE, which scripts/coverage.sh merges and reports.
  target_compile_options(pelmar_flags INTERFACE -fprofile-instr-generate -fcoverage-mapping)
  target_link_options(pelmar_flags INTERFACE -fprofile-instr-generate)
endif()

# pelmar_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(pelmar_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PELMAR_WARNINGS})
  # A library's sources compile in batches of eight: most of a compile is the
  # shared headers, so batching cuts the build to about a third.
  if(PELMAR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELMAR_UNITY_BATCH})
  endif()
  target_link_libraries(${target} PUBLIC pelmar_flags ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  pelmar_sanitize_opt(${target})
endfunction()

# pelmar_executable(<target> SOURCES ... [DEPS ...])
function(pelmar_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PELMAR_WARNINGS})
  target_link_libraries(${target} PRIVATE pelmar_flags ${ARG_DEPS})
  pelmar_sanitize_opt(${target})
endfunction()

# pelmar_stage_manifests(<tool> <glob under data/> <comment> [<input>...]): runs <tool>
# on every matching manifest, writing into the level-0 data stage, once per change of
# the manifest, of the tool or of an extra input the manifests read.
function(pelmar_stage_manifests tool glob comment)
  set(stage "${PROJECT_BINARY_DIR}/data-stage/level0")
  file(GLOB_RECURSE manifests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/${glob}")
  set(stamps)
  foreach(manifest IN LISTS manifests)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/data" "${manifest}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${id}.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND $<TARGET_FILE:${tool}> "${manifest}" "${stage}"
      COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
      DEPENDS "${manifest}" ${tool} ${ARGN}
      COMMENT "${comment} ${rel}"
      VERBATIM)
    list(APPEND stamps "${stamp}")
  endforeach()
  add_custom_target(${tool}_stage DEPENDS ${stamps})
  set_property(GLOBAL APPEND PROPERTY PELMAR_DATA_STAGE_TARGETS ${tool}_stage)
  # The stamps are touched on every run of the tool, so a changed writer packs again too.
  set_property(GLOBAL APPEND PROPERTY PELMAR_DATA_STAGE_FILES ${stamps})
endfunction()

# Environment of the fuzz runs: headless video and audio, a private save folder.
set(PELMAR_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-home/data"
  "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home/config"
  "PELMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "PELMAR_BINARY_DIR=${PROJECT_BINARY_DIR}"
  "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1"
  "PELMAR_NO_DIALOGS=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

# Every unit-test program links this main: it sets the headless environment
# itself, since per-test environments are not carried through test discovery.
if(PELMAR_TESTS)
  add_library(pelmar_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(pelmar_test_main PUBLIC pelmar_flags GTest::gtest GTest::gmock)
  target_compile_definitions(pelmar_test_main PRIVATE
    PELMAR_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PELMAR_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")

  # GoogleTest and GoogleMock take most of a test file's compile time: every
  # test program reuses one precompiled copy of them.
  add_library(pelmar_test_pch STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_pch.cpp)
  target_compile_options(pelmar_test_pch PRIVATE ${PELMAR_WARNINGS})
  target_link_libraries(pelmar_test_pch PRIVATE pelmar_flags GTest::gtest GTest::gmock)
  target_precompile_headers(pelmar_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endif()

# pelmar_test_unity(<target> <source>...): the test files of a program compile
# in batches of PELMAR_TEST_UNITY_BATCH (0: all in one), since most of a test
# file's compile is the headers it shares with its neighbours. A file's helpers
# in its anonymous namespace must not share a name with another file's of the
# same program. A file-scope `using namespace` reaches every file after it in
# its batch, so only files with the same such directives share a batch: none
# of them can then see a name its own file did not. Other sources (SUPPORT)
# compile on their own.
function(pelmar_test_unity target)
  set(tests ${ARGN})
  list(FILTER tests INCLUDE REGEX "_test[.]cpp$")
  list(LENGTH tests count)
  if(count LESS 2)
    return()
  endif()
  foreach(src IN LISTS tests)
    file(STRINGS "${src}" directives REGEX "^using namespace [A-Za-z0-9_:]+;")
    list(SORT directives)
    string(MAKE_C_IDENTIFIER "plain ${directives}" kind)
    if(NOT DEFINED seen_${kind})
      set(seen_${kind} 0)
    endif()
    set(batch 0)
    if(PELMAR_TEST_UNITY_BATCH GREATER 0)
      math(EXPR batch "${seen_${kind}} / ${PELMAR_TEST_UNITY_BATCH}")
    endif()
    math(EXPR seen_${kind} "${seen_${kind}} + 1")
    set_source_files_properties("${src}" PROPERTIES UNITY_GROUP "${kind}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# pelmar_test(<target> SOURCES ... [DEPS ...] [PER_CASE] [APART] [FILES <name>=<source> ...])
# One GoogleTest executable. By default the whole program is one CTest test:
# starting a sanitizer-built program costs more than most of its cases, so the
# cases of a file share one process. PER_CASE makes every case its own CTest
# test, for programs whose cases are long (the end-to-end runs) or must each
# start from a fresh process. FILES makes one CTest test <name> per test file
# of the program, running only that file's cases (see tests/support/test_main.cpp),
# so that several files share one link and still run as before. APART
# compiles every file on its own (see pelmar_test_unity).
function(pelmar_test target)
  cmake_parse_arguments(ARG "PER_CASE;APART" "" "SOURCES;DEPS;FILES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PELMAR_WARNINGS})
  target_link_libraries(${target} PRIVATE pelmar_flags ${ARG_DEPS} pelmar_test_main)
  target_precompile_headers(${target} REUSE_FROM pelmar_test_pch)
  if(PELMAR_UNITY AND NOT ARG_APART)
    pelmar_test_unity(${target} ${ARG_SOURCES})
  endif()
  if(ARG_PER_CASE)
    # A case that runs the game waits by its frames and fails on its own when the
    # game stops making them; CTest's bound only has to outlast a slow machine.
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "unit" COST 1000 TIMEOUT 2400
      DISCOVERY_TIMEOUT 120)
    return()
  endif()
  if(NOT ARG_FILES)
    list(GET ARG_SOURCES 0 main_source)
    set(ARG_FILES "${target}=${main_source}")
  endif()
  foreach(file IN LISTS ARG_FILES)
    string(REGEX REPLACE "=.*" "" name "${file}")
    string(REGEX REPLACE "^[^=]*=" "" source "${file}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${source}")
    if(ARG_FILES STREQUAL "${target}=${main_source}")
      add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    else()
      add_test(NAME ${name} COMMAND ${target} --pelmar_source=${rel} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    # A whole file runs longer than one case: give it room on a loaded
    # machine; bigger test files start first.
    file(SIZE "${source}" bytes)
    math(EXPR cost "${bytes} / 1000")
    set_tests_properties(${name} PROPERTIES LABELS "unit" TIMEOUT 2400 COST ${cost})
  endforeach()
endfunction()

# pelmar_fuzzer(<target> SOURCES ... [DEPS ...] CORPUS <dir>... [SECONDS n])
# A libFuzzer target; `make test` runs it briefly over its seed corpus: the
# committed text folder and any folders the build writes (see
# pelmar_fuzz_seeds in tests/CMakeLists.txt). New inputs of a run go to a work
# folder in the build tree, never into the source tree. The target
# `fuzz_long` runs every fuzzer for PELMAR_FUZZ_LONG_SECONDS, one after another.
# Without PELMAR_FUZZ the entry point is still compiled and every corpus file
# is replayed once through a small driver, so the reader is exercised anyway.
# In the suite each fuzzer first replays its whole corpus, then fuzzes this long.
set(PELMAR_FUZZ_SECONDS 1 CACHE STRING "Seconds each fuzzer runs in the test suite, after replaying its corpus")
set(PELMAR_FUZZ_LONG_SECONDS 300 CACHE STRING "Seconds each fuzzer runs under the fuzz_long target")
function(pelmar_fuzzer target)
  cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;DEPS;CORPUS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS ${PELMAR_FUZZ_SECONDS})
  endif()
  set(corpus_args)
  foreach(dir IN LISTS ARG_CORPUS)
    string(APPEND corpus_args " '${dir}'")
  endforeach()
  if(PELMAR_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE ${PELMAR_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE pelmar_flags ${ARG_DEPS})
    set(work "${CMAKE_CURRENT_BINARY_DIR}/${target}-corpus")
    set(run "mkdir -p '${work}' && exec '$<TARGET_FILE:${target}>' -rss_limit_mb=4096 -timeout=10 -print_final_stats=0")
    add_test(NAME fuzz.${target}
      COMMAND ${CMAKE_COMMAND} -E env ${PELMAR_TEST_ENV}
              sh -c "${run} -max_total_time=${ARG_SECONDS} '${work}'${corpus_args}")
    set_property(GLOBAL APPEND PROPERTY PELMAR_FUZZ_LONG_COMMANDS
      COMMAND ${CMAKE_COMMAND} -E env ${PELMAR_TEST_ENV}
              sh -c "${run} -max_total_time=${PELMAR_FUZZ_LONG_SECONDS} '${work}'${corpus_args}")
    set_property(GLOBAL APPEND PROPERTY PELMAR_FUZZ_TARGETS ${target})
  else()
    add_executable(${target} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    target_compile_options(${target} PRIVATE ${PELMAR_WARNINGS})
    target_link_libraries(${target} PRIVATE pelmar_flags ${ARG_DEPS})
    add_test(NAME fuzz.${target} COMMAND ${target} ${ARG_CORPUS})
    set_tests_properties(fuzz.${target} PROPERTIES ENVIRONMENT "${PELMAR_TEST_ENV}")
  endif()
  set_tests_properties(fuzz.${target} PROPERTIES LABELS "fuzz")
endfunction()

# The long fuzzing runs, after every fuzzer is declared.
function(pelmar_fuzz_long_target)
  get_property(commands GLOBAL PROPERTY PELMAR_FUZZ_LONG_COMMANDS)
  get_property(targets GLOBAL PROPERTY PELMAR_FUZZ_TARGETS)
  if(commands)
    add_custom_target(fuzz_long ${commands}
      COMMENT "Fuzzing every reader for ${PELMAR_FUZZ_LONG_SECONDS} s" VERBATIM USES_TERMINAL)
    add_dependencies(fuzz_long ${targets})
  endif()
endfunction()

# pelmar_bench(<target> SOURCES ... [DEPS ...])
function(pelmar_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${PELMAR_WARNINGS})
  target_link_libraries(${target} PRIVATE pelmar_flags ${ARG_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY PELMAR_BENCHES ${target})
endfunction()

# pelmar_area_library(<target> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# The area's one library. An area without sources yet is an interface library,
# so its users still link.
function(pelmar_area_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "[.]cpp$")
  if(compiled)
    pelmar_library(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE pelmar_flags ${ARG_DEPS})
  endif()
endfunction()
