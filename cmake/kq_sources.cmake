# Helpers that turn the folder layout into targets.

# Unity builds: each folder's sources are compiled in batches of KQ_UNITY_BATCH files, one translation
# unit per batch, so the headers they share are compiled once per batch. A batch never mixes folders,
# and a new file joins its folder's batches by its sorted place, so adding one needs nothing here.
option(KQ_UNITY "Compile each folder's sources in batches (unity build)" ON)
set(KQ_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
# Files batched aside, from the repository root: their file-local names clash with those of the
# files named beside them (found by compiling each folder as one batch, so no later reshuffle of the
# batches brings a clash together). A folder's files of one round make batches of their own, each
# round's files clashing with files of the rounds before it; a file with compile options of its own,
# like the heap's, is compiled alone anyway. A new clash shows as a redefinition error: add the later
# file to the first round where nothing it clashes with lies.
set(KQ_UNITY_ASIDE1
  driver/kq_lowdriver_render3dtexture.cpp              # kq_lowdriver_render3dgeom.cpp
  engine/core/kq_mem_class.cpp                         # kq_lowmem_class.cpp
  engine/eng3d/kq_eng3d_frame.cpp                      # kq_eng3d.cpp
  engine/eng3d/kq_eng3d_script.cpp                     # kq_eng3d.cpp
  engine/files/kq_field_file.cpp                       # kq_field.cpp
  engine/files/kq_grapheditor_file.cpp                 # kq_grapheditor.cpp
  engine/image/kq_bitmap_foreign.cpp                   # kq_bitmap_file.cpp
  engine/image/kq_bitmap_kqtc.cpp                      # kq_bitmap_dct.cpp
  engine/kernel/kq_plugin.cpp                          # kq_kestrune_plugin.cpp
  engine/scene/kq_material3d_array.cpp                 # kq_material3d.cpp
  engine/scene/kq_scn3d_merge.cpp                      # kq_scn3d.cpp
  tests/engine/compiler/test_kq_zad_compileclasstype.cpp # test_kq_zad_compileautofunction.cpp
  tests/engine/core/test_kq_hashtable.cpp              # test_kq_array.cpp
  tests/engine/core/test_kq_lowmem_death.cpp           # test_kq_lowmem.cpp
  tests/engine/eng3d/test_kq_eng3d_transform.cpp       # test_kq_eng3d_face.cpp
  tests/engine/files/test_kq_file_script.cpp           # test_kq_crunch_script.cpp
  tests/engine/image/test_kq_bitmap_script.cpp         # test_kq_bitmap.cpp
  tests/engine/image/test_kq_bitmap_vq.cpp             # test_kq_bitmap_kqtc.cpp
  tests/engine/image/test_kq_font3d.cpp                # test_kq_font.cpp
  tests/engine/kernel/test_kq_driver_script.cpp        # test_kq_driver.cpp
  tests/engine/level/test_kq_base_script.cpp           # test_kq_actor_script.cpp
  tests/engine/render/test_kq_render_shape.cpp         # test_kq_render_end.cpp
  tests/engine/render/test_kq_shadow3d_scene.cpp       # test_kq_shadow3d.cpp test_kq_shadow3d_golden.cpp
  tests/engine/scene/test_kq_material3d_array.cpp      # test_kq_material3d.cpp
  tests/engine/scene/test_kq_octree_file.cpp           # test_kq_geom_file.cpp
  tests/engine/scene/test_kq_scn3d_merge.cpp           # test_kq_light.cpp test_kq_sceneclass.cpp
  tests/engine/scene/test_kq_scn3d_script.cpp          # test_kq_obj3d_script.cpp
  tests/engine/scene/test_kq_world3d_file.cpp          # test_kq_scn3d_file.cpp test_kq_world3d_build.cpp
  tests/platform/test_gx_texture.cpp                   # test_gx_draw.cpp
  tools/datagen/body/datagen_recipe.cpp                # datagen_mesh.cpp
  tools/datagen/gfx/datagen_pictures.cpp               # datagen_guikinds.cpp
  tools/datagen/world/datagen_shapes.cpp               # datagen_rooms.cpp
)
set(KQ_UNITY_ASIDE2
  engine/files/kq_texteditor_file.cpp                  # kq_texteditor.cpp kq_field_file.cpp
  engine/image/kq_crunch_frame9.cpp                    # kq_bitmap_dct.cpp kq_bitmap_kqtc.cpp
  engine/scene/kq_material3d_cache.cpp                 # kq_material3d.cpp kq_material3d_array.cpp
  tests/engine/compiler/test_kq_zad_compileif.cpp      # test_kq_zad_compileautofunction.cpp test_kq_zad_compileclasstype.cpp
  tests/engine/core/test_kq_lowmem_driver.cpp          # test_kq_lowmem_death.cpp
  tests/engine/core/test_kq_lowmem_script.cpp          # test_kq_lowmem.cpp test_kq_lowmem_death.cpp
  tests/engine/core/test_kq_memsecure.cpp              # test_kq_array.cpp test_kq_hashtable.cpp
  tests/engine/level/test_kq_pathfind_script.cpp       # test_kq_model_script.cpp test_kq_base_script.cpp
  tests/engine/scene/test_kq_octree.cpp                # test_kq_geom_script.cpp test_kq_material3d_array.cpp
  tests/engine/scene/test_kq_world3d.cpp               # test_kq_sceneclass.cpp test_kq_scn3d_merge.cpp
  tests/engine/scene/test_kq_world3d_room.cpp          # test_kq_world3d_file.cpp
)
set(KQ_UNITY_ASIDE3
  engine/image/kq_crunch_frame9pack.cpp                # kq_crunch_frame9.cpp kq_bitmap_kqtc.cpp
  tests/engine/compiler/test_kq_zad_compileselect.cpp  # test_kq_zad_compileautofunction.cpp test_kq_zad_compileif.cpp
  tests/engine/core/test_kq_lowmem_stat.cpp            # test_kq_lowmem.cpp test_kq_lowmem_script.cpp
  tests/engine/core/test_kq_treenode.cpp               # test_kq_array.cpp test_kq_memsecure.cpp
  tests/engine/level/test_kq_skin_script.cpp           # test_kq_actor_script.cpp test_kq_pathfind_script.cpp
  tests/engine/scene/test_kq_octree_script.cpp         # test_kq_geom_script.cpp test_kq_octree.cpp
  tests/engine/scene/test_kq_world3d_script.cpp        # test_kq_obj3d_script.cpp test_kq_world3d.cpp
)
set(KQ_UNITY_ASIDE4
  tests/engine/compiler/test_kq_zad_lexicalrewrite.cpp # test_kq_zad_compileautofunction.cpp test_kq_zad_compileselect.cpp
  tests/engine/core/test_kq_mem.cpp                    # test_kq_lowmem.cpp test_kq_lowmem_stat.cpp
  tests/engine/core/test_kq_xarray.cpp                 # test_kq_array.cpp test_kq_treenode.cpp
)
set(KQ_UNITY_ASIDE_ROUNDS 1 2 3 4)

# Every binding table names its source in a file-local `kq_bindingsource` (engine/script/kq_zad_bind.h):
# within a batch each file gets its own through the file's unique id.
set(KQ_UNITY_BEFORE [[#define kq_bindingsource KQ_UNITY_NAME(kq_bindingsource_, KQ_UNITY_ID)]])
set(KQ_UNITY_AFTER [[#undef kq_bindingsource]])

# Puts a target's sources into per-folder batches, or builds them as they are without KQ_UNITY.
function(kq_unity target)
  if(NOT KQ_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(SORT sources)
  set(folder "")
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
    if(NOT rel MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(dir ${rel} DIRECTORY)
    if(NOT dir STREQUAL folder)
      set(folder ${dir})
      foreach(round 0 ${KQ_UNITY_ASIDE_ROUNDS})
        set(count${round} 0)
      endforeach()
    endif()
    set(round 0)
    foreach(aside ${KQ_UNITY_ASIDE_ROUNDS})
      if(rel IN_LIST KQ_UNITY_ASIDE${aside})
        set(round ${aside})
      endif()
    endforeach()
    math(EXPR batch "${count${round}} / ${KQ_UNITY_BATCH}")
    math(EXPR count${round} "${count${round}} + 1")
    if(round)
      set(batch "aside${round}_${batch}")
    endif()
    string(REPLACE "/" "_" group "${dir}_${batch}")
    set_property(SOURCE ${source} PROPERTY UNITY_GROUP ${group})
  endforeach()
  # gcc's warning is meant for headers, which is what a batch's files look like to it (clang has none).
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_MODE GROUP UNITY_BUILD_UNIQUE_ID KQ_UNITY_ID
    UNITY_BUILD_CODE_BEFORE_INCLUDE "#define KQ_UNITY_NAME(a, b) KQ_UNITY_PASTE(a, b)\n#define KQ_UNITY_PASTE(a, b) a##b\n${KQ_UNITY_BEFORE}"
    UNITY_BUILD_CODE_AFTER_INCLUDE "${KQ_UNITY_AFTER}")
endfunction()

# A library made of every .cpp below its folders (a program's main.cpp and the files matching
# EXCLUDE excepted), linked to the layers below it. A layer without code yet is an interface
# library, so the chain stays intact.
#   kq_add_layer(name DIRS folder... [EXCLUDE regex] [DEPENDS library...])
function(kq_add_layer name)
  cmake_parse_arguments(arg "" "EXCLUDE" "DIRS;DEPENDS" ${ARGN})
  set(sources)
  foreach(dir ${arg_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    if(arg_EXCLUDE)
      list(FILTER found EXCLUDE REGEX "${arg_EXCLUDE}")
    endif()
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    kq_unity(${name})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR})
  if(arg_DEPENDS)
    target_link_libraries(${name} ${scope} ${arg_DEPENDS})
  endif()
endfunction()

# Moves the sources given of a library into an object library of its own, compiled optimised
# (KQ_OPTIMISED_DEBUG: line tables, or no debug information) whatever the build type, whose objects
# the library holds: options on the files themselves would have each compiled alone, outside the
# unity batches. Both parts are batched anew. Without the library's precompiled headers, which are
# made unoptimised.
#   kq_optimise(library source...)
function(kq_optimise target)
  set(optimised ${target}_optimised)
  get_target_property(sources ${target} SOURCES)
  list(REMOVE_ITEM sources ${ARGN})
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  if(sources)
    kq_unity(${target})
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${optimised}>)
  add_library(${optimised} OBJECT ${ARGN})
  kq_unity(${optimised})
  target_compile_options(${optimised} PRIVATE -O2 ${KQ_OPTIMISED_DEBUG} "${KQ_OPTIMISER_WARNINGS}")
  target_include_directories(${optimised} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${optimised} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links)
    target_link_libraries(${optimised} PRIVATE ${links})
  endif()
endfunction()

# Every folder directly below tools/ is one command-line program.
function(kq_add_tools root)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir})
      file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(sources)
        get_filename_component(tool ${dir} NAME)
        add_executable(${tool} ${sources})
        target_link_libraries(${tool} PRIVATE kq_game kq_tools)
      endif()
    endif()
  endforeach()
endfunction()

# Test support code (assembler, fixtures) shared by all test programs, in tests/support/.
# One test program per folder of tests/ that holds test_*.cpp files, named after its path.
function(kq_add_tests root)
  kq_add_layer(kq_testsupport DIRS ${root}/support EXCLUDE "/kq_(toolsregistered|testmain)\\.cpp$"
               DEPENDS kq_game kq_tools GTest::gtest GTest::gmock)
  # The main of every test program: one whose tests skipped exits 77.
  add_library(kq_testmain OBJECT ${CMAKE_SOURCE_DIR}/${root}/support/kq_testmain.cpp)
  target_include_directories(kq_testmain PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(kq_testmain PRIVATE GTest::gtest)
  cmake_language(DEFER CALL kq_tests_skippable)
  cmake_language(DEFER CALL kq_tests_threads)
  # Every test program finds the tools registered, as the engine desktop does: an object of its own,
  # so that the registration is linked although nothing names it.
  add_library(kq_toolsregistered OBJECT ${CMAKE_SOURCE_DIR}/${root}/support/kq_toolsregistered.cpp)
  target_link_libraries(kq_toolsregistered PRIVATE kq_tools)
  target_sources(kq_testsupport INTERFACE $<TARGET_OBJECTS:kq_toolsregistered>)
  get_target_property(kind kq_testsupport TYPE)
  set(scope PUBLIC)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_compile_definitions(kq_testsupport ${scope} KQ_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # A cross build's tests start the programs it made through the emulator that runs them
  # (tests/support/kq_siblingprogram.h): the host starts none of them by itself.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    target_compile_definitions(kq_testsupport ${scope} KQ_EMULATOR="${emulator}")
  endif()

  # The tests' own code under AddressSanitizer alone: UndefinedBehaviorSanitizer's checks on every
  # sum, shift and cast of the tests themselves took two fifths of their compile time (a batch of 32
  # test files: 31 s against 18) and guard none of the system's code, which keeps both. The test
  # programs reuse the support library's precompiled headers, so both are compiled alike.
  set(testcode_options $<$<BOOL:${KQ_SANITIZE}>:-fno-sanitize=undefined>)
  target_compile_options(kq_testsupport PRIVATE ${testcode_options})
  target_compile_options(kq_testmain PRIVATE ${testcode_options})

  # GoogleTest and the headers most tests read, compiled once for every test program.
  target_precompile_headers(kq_testsupport PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <functional> <string> <vector>
    ${CMAKE_SOURCE_DIR}/engine/image/kq_bitmap.h ${CMAKE_SOURCE_DIR}/engine/files/kq_file.h
    ${CMAKE_SOURCE_DIR}/engine/kernel/kq_plugin.h ${CMAKE_SOURCE_DIR}/engine/script/kq_zad.h
    ${CMAKE_SOURCE_DIR}/tests/support/kq_test_fixture.h ${CMAKE_SOURCE_DIR}/tests/support/kq_zad_test.h)

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/test_*.cpp)
  set(dirs)
  foreach(test ${tests})
    get_filename_component(dir ${test} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(tierprograms)
  foreach(dir ${dirs})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(dir MATCHES "/fuzz$")
      continue()
    endif()
    # The desktop front end's tests, where it is built.
    if(dir MATCHES "/platform/host$" AND NOT TARGET kq_host)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${root} ${dir})
    string(REPLACE "/" "_" exe "test_${rel}")
    add_executable(${exe} ${sources})
    kq_unity(${exe})
    target_compile_options(${exe} PRIVATE ${testcode_options})
    target_precompile_headers(${exe} REUSE_FROM kq_testsupport)
    target_link_libraries(${exe} PRIVATE kq_testsupport kq_testmain)
    list(LENGTH sources count)
    kq_add_testshards(${exe} ${count})
    # A program with tests of the processor's tiers: its folder requires them
    # (tests/support/kq_hostcpu.h).
    file(GLOB texts ${dir}/*.cpp ${dir}/*.h)
    foreach(text ${texts})
      file(STRINGS ${text} tiered REGEX "KQ_REQUIRE_(TIER|FEATURE)\\(")
      if(tiered)
        list(APPEND tierprograms $<TARGET_FILE:${exe}>)
        break()
      endif()
    endforeach()
  endforeach()
  # The tiers' skips as on each machine of fixtures/cpuinfo/ (x86-64's), by the tiers' tests.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    file(GLOB machines CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/fixtures/cpuinfo/*.txt)
    foreach(machine ${machines})
      get_filename_component(name ${machine} NAME_WE)
      add_test(NAME skips_machine_${name}
               COMMAND ${CMAKE_SOURCE_DIR}/${root}/skips/skips_machines.sh ${CMAKE_CTEST_COMMAND} ${machine} ${tierprograms})
    endforeach()
  endif()
endfunction()

# Every test, wherever in the build it is added, is reported skipped, not passed, when it exits 77:
# a test program whose tests skipped, a script that could not run, each naming its reason
# (.ci/skips lists them). Called once every test is added.
function(kq_tests_skippable)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set_tests_properties(${tests} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# The graphics unit draws on two threads in every test (KQ_THREADS, platform/gx.h); the baseline
# pass redraws on one (tests/support/kq_testmain.cpp), and both compare their frames with the same
# goldens. Two, not more: CI runs two tests at once on two cores, where more threads than cores only
# add hand-overs (the tour on two cores beside another test: 91 s at one thread, 156 s at two, 171 s
# at four). The unit's own tests under ThreadSanitizer run at four and more. Called once every test
# is added.
function(kq_tests_threads)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT KQ_THREADS=2)
  endforeach()
endfunction()

# Test programs whose shards take minutes, longest first: they start first, in this order. A fresh
# checkout's run has no recorded costs, and would otherwise start them last, to run alone at its end;
# of those, the longest goes first (the playthrough with the run that follows it), so that the shorter
# ones fill the other core.
set(KQ_TESTS_LONG tools_datagen game_program_playthrough game_program_tour game_program_stillcardio game_workout game_program
    game_window)

# Test programs that compare drawn frames with goldens but are not run again at the baseline: their
# runs take the most time of all (a whole data build compared byte for byte, two whole workouts, and
# the second run that needs the first's flash), and test_game_workout's frames cover those scenes.
# The game's window too: its frames, drawn on the real clock, are compared within a tolerance, so a
# second run at the baseline could not show a pixel drawn otherwise (71 s of a two-core run).
set(KQ_TESTS_NOBASELINE tools_datagen game_program_playthrough game_program_playthroughagain game_program_stillcardio
    game_window)

# A test program run as a few processes (GoogleTest shards, one per eight test files) rather than one
# per test: starting a sanitized process costs more than most tests. Their fixtures uninstall what
# they install, and the engine heap's leak report at each test's end shows any state left over.
# Every run's GoogleTest report is written to testresults/ in the build folder, named after its
# CTest entry (.ci/skips reads them). Where KQ_GOLDENS_AT_BASELINE=1 (the test preset "all", which
# `make test` runs, .ci/phases), each shard's tests that compared frames with goldens run again with
# every processor path capped at the baseline (tests/support/kq_testmain.cpp), so that the baseline
# paths draw the goldens' pixels too: in the shard's own run, right after it, so that no run waits
# for another.
function(kq_add_testshards exe files)
  math(EXPR shards "(${files} + 7) / 8")
  string(REGEX REPLACE "^test_" "" rel ${exe})
  # A long program's runs start by its rank in KQ_TESTS_LONG; the others after.
  list(FIND KQ_TESTS_LONG ${rel} rank)
  set(cost 0)
  if(rank GREATER_EQUAL 0)
    math(EXPR cost "2000 - 100 * ${rank}")
  endif()
  set(baseline --kq_goldens_at_baseline)
  if(rel IN_LIST KQ_TESTS_NOBASELINE)
    set(baseline)
  endif()
  foreach(index RANGE 1 ${shards})
    math(EXPR shard "${index} - 1")
    set(test ${exe}.${index}of${shards})
    add_test(NAME ${test} COMMAND ${exe} --gtest_output=xml:${CMAKE_BINARY_DIR}/testresults/${test}.xml ${baseline}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
                         COST ${cost})
  endforeach()
endfunction()

# One benchmark program per file of bench/.
function(kq_add_benchmarks root)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(bench_${name} ${source})
    target_link_libraries(bench_${name} PRIVATE kq_game kq_tools benchmark::benchmark_main)
  endforeach()
endfunction()

# One libFuzzer program per file of tests/fuzz/ (clang), with the test helpers KQ_FUZZ_SUPPORT_<name>
# lists.
function(kq_add_fuzzers root)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(fuzz_${name} ${source} ${KQ_FUZZ_SUPPORT_${name}})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE kq_game kq_tools)
  endforeach()
endfunction()

# The fuzz targets replayed without the fuzzer, in the test build: one program holds every target of
# tests/fuzz/ (linking the engine once, not once per target), each compiled through a generated
# source that renames its entry points after it, and one test replays them all, each target's seeds
# and every file of ${root}/reproducers/<target>/ (listed when the test runs). The program's own
# test plants a reproducer that crashes the target of ${root}/replay/kq_fuzzreplay_planted.cpp
# (in the sanitizer build).
function(kq_add_fuzzreplay root)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  list(APPEND sources ${CMAKE_SOURCE_DIR}/${root}/replay/kq_fuzzreplay_planted.cpp)
  set(generated ${CMAKE_BINARY_DIR}/generated/fuzzreplay)
  set(renamed)
  set(support)
  set(table)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    file(CONFIGURE OUTPUT ${generated}/${name}.cpp CONTENT
         "#define LLVMFuzzerInitialize kq_fuzzreplay_initialize_${name}\n#define LLVMFuzzerTestOneInput kq_fuzzreplay_testoneinput_${name}\n#include \"${source}\"\n")
    list(APPEND renamed ${generated}/${name}.cpp)
    list(APPEND support ${KQ_FUZZ_SUPPORT_${name}})
    string(APPEND table "KQ_FUZZREPLAY_TARGET(${name})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${generated}/kq_fuzzreplay_targets.h CONTENT "${table}")
  list(REMOVE_DUPLICATES support)
  add_executable(test_fuzz_replay ${CMAKE_SOURCE_DIR}/${root}/replay/kq_fuzzreplay.cpp ${renamed} ${support})
  target_include_directories(test_fuzz_replay PRIVATE ${generated})
  target_precompile_headers(test_fuzz_replay REUSE_FROM kq_runtime)
  target_link_libraries(test_fuzz_replay PRIVATE kq_game kq_tools)
  # A fixed load address: relocating a position-independent program of this size takes half of its
  # start, which each target's run pays.
  target_link_options(test_fuzz_replay PRIVATE -no-pie)
  add_test(NAME fuzz_replay
           COMMAND test_fuzz_replay ${CMAKE_SOURCE_DIR}/${root}/reproducers ${CMAKE_BINARY_DIR}/fuzzreplay)
  # It runs three targets at a time.
  set_tests_properties(fuzz_replay PROPERTIES PROCESSORS 3 TIMEOUT 600)
  # The planted overrun is caught by AddressSanitizer: a build without it has no such test.
  if(KQ_SANITIZE)
    add_test(NAME fuzz_replay_planted
             COMMAND ${CMAKE_SOURCE_DIR}/${root}/replay/fuzz_replay_planted.sh $<TARGET_FILE:test_fuzz_replay>)
  endif()
endfunction()
