# The game's data, made at build time by tools/datagen from the sources under data/ and never
# committed. Each stage is one custom command: its data/ sources, the registries of the stages it
# reads and the generator's own code in, its registry and its named products (the pack, the linked
# blobs) out, so Ninja re-runs only the stages whose inputs changed, remakes a deleted product and
# runs independent stages side by side. The game, the tests and `make run` depend on the pack and
# the linked blobs.

find_package(OpenSSL REQUIRED COMPONENTS Crypto)

# datagen's stages and writers are a library, so its tests call them directly; the program is
# its main.cpp alone.
file(GLOB KQ_DATAGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/datagen/stage.cpp
     ${CMAKE_SOURCE_DIR}/tools/datagen/*/*.cpp)
# The drawing canvas of tools/kqresource is one library that both tools link.
set(KQ_CANVAS_SOURCE ${CMAKE_SOURCE_DIR}/tools/kqresource/kqresource_canvas.cpp)
add_library(kq_canvas STATIC ${KQ_CANVAS_SOURCE})
target_include_directories(kq_canvas PUBLIC ${CMAKE_SOURCE_DIR})
get_target_property(KQ_RESOURCE_SOURCES kqresource SOURCES)
list(REMOVE_ITEM KQ_RESOURCE_SOURCES ${KQ_CANVAS_SOURCE})
set_property(TARGET kqresource PROPERTY SOURCES ${KQ_RESOURCE_SOURCES})
target_link_libraries(kqresource PRIVATE kq_canvas)
add_library(kq_datagen STATIC ${KQ_DATAGEN_SOURCES})
target_link_libraries(kq_datagen PUBLIC kq_game kq_toolkit kq_canvas OpenSSL::Crypto)
# The synthesiser computes minutes of samples, the painter millions of pixels and the body and
# room generators tens of thousands of faces at every data build, so they are optimised even in
# the debug build the tests use; their output stays the same (no fused or fast float arithmetic).
file(GLOB KQ_DATAGEN_AUDIO CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/datagen/audio/*.cpp ${CMAKE_SOURCE_DIR}/tools/datagen/gfx/*.cpp
     ${CMAKE_SOURCE_DIR}/tools/datagen/body/*.cpp ${CMAKE_SOURCE_DIR}/tools/datagen/world/*.cpp)
# Their debug information is line tables only: the optimiser drops most locals anyway, and full
# variable tracking of optimised, sanitized code costs a third of their compile time.
kq_optimise(kq_datagen ${KQ_DATAGEN_AUDIO})
set_property(TARGET datagen PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/tools/datagen/main.cpp)
target_link_libraries(datagen PRIVATE kq_datagen)

set(KQ_DATA_SOURCE ${CMAKE_SOURCE_DIR}/data)
set(KQ_DATA_OUT ${CMAKE_BINARY_DIR}/data)
set(KQ_DATA_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(KQ_DATA_PACK ${KQ_DATA_OUT}/Pelvora.dat)
set(KQ_DATA_BLOBS ${KQ_DATA_GENERATED}/linked_data.cpp ${KQ_DATA_GENERATED}/linked_data.h)

# A stage's registry (<out>/registry/<stage>.txt) is written at each of its runs and lists what it
# staged: the stages after it depend on it. The generator's program links the whole engine and game,
# but a stage's products follow from its sources and the generator's own code (tools/datagen and the
# canvas it draws with): an edit elsewhere re-runs no stage. The program is only built before the
# stages run; test_tools_datagen's fresh build, compared byte for byte with the build's data, catches
# an engine writer change that would leave the data behind.
#   kq_data_stage(name [SOURCES glob below data/...] [AFTER stage...] [OUTPUTS file...])
function(kq_data_stage name)
  cmake_parse_arguments(arg "" "" "SOURCES;AFTER;OUTPUTS" ${ARGN})
  set(inputs)
  foreach(pattern ${arg_SOURCES})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${KQ_DATA_SOURCE}/${pattern})
    list(APPEND inputs ${found})
  endforeach()
  foreach(stage ${arg_AFTER})
    list(APPEND inputs ${KQ_DATA_OUT}/registry/${stage}.txt)
  endforeach()
  add_custom_command(OUTPUT ${KQ_DATA_OUT}/registry/${name}.txt ${arg_OUTPUTS}
    COMMAND datagen --stage ${name} --data ${KQ_DATA_SOURCE} --out ${KQ_DATA_OUT} --generated ${KQ_DATA_GENERATED}
    DEPENDS kq_datagen kq_canvas ${inputs}
    COMMENT "Data stage ${name} (its report: data/reports/${name}.txt)" VERBATIM)
endfunction()

set(KQ_DATA_CONTENTSTAGES tables texts fonts gui pictures movies audio bodies animations maleanimations rooms levels thumbnails caches)
kq_data_stage(tables SOURCES content/*.txt)
kq_data_stage(texts SOURCES locales/*.txt AFTER tables OUTPUTS ${KQ_DATA_GENERATED}/credits_table.h)
kq_data_stage(fonts SOURCES art/glyphs.txt)
kq_data_stage(gui SOURCES art/gui.txt art/glyphs.txt content/sprites.txt)
kq_data_stage(pictures SOURCES art/glyphs.txt content/minigames.txt locales/*/ui.txt)
# The start-up movie: the logo in the title font, and its chime.
kq_data_stage(movies SOURCES art/glyphs.txt)
kq_data_stage(audio SOURCES content/music.txt content/sounds.txt)
kq_data_stage(bodies SOURCES art/bodies.txt)
# The female and male sets are two stages, so that they are made side by side.
kq_data_stage(animations SOURCES content/exercises.txt)
kq_data_stage(maleanimations SOURCES content/exercises.txt)
kq_data_stage(rooms SOURCES art/rooms/*.txt)
kq_data_stage(levels SOURCES content/minigames.txt AFTER rooms gui fonts)
# The thumbnails are drawn from the levels and the bodies into the menu atlas, and the levels that
# store it are made again.
kq_data_stage(thumbnails AFTER levels bodies)
# The texture cache files of every picture the levels and the models make a texture of.
kq_data_stage(caches SOURCES content/minigames.txt content/entities.txt AFTER thumbnails levels bodies)
kq_data_stage(pack AFTER ${KQ_DATA_CONTENTSTAGES} OUTPUTS ${KQ_DATA_PACK})
kq_data_stage(blobs AFTER ${KQ_DATA_CONTENTSTAGES} OUTPUTS ${KQ_DATA_BLOBS})
kq_data_stage(validate AFTER pack blobs OUTPUTS ${KQ_DATA_OUT}/validate.txt)

add_custom_target(kq_data ALL DEPENDS ${KQ_DATA_OUT}/registry/validate.txt ${KQ_DATA_PACK} ${KQ_DATA_BLOBS})
add_library(kq_linkeddata OBJECT ${KQ_DATA_GENERATED}/linked_data.cpp)
target_include_directories(kq_linkeddata PUBLIC ${KQ_DATA_GENERATED})
add_dependencies(kq_linkeddata kq_data)
add_dependencies(velmora kq_data)
target_link_libraries(velmora PRIVATE kq_linkeddata)
# The program's disc and flash folders where KQ_DISC and KQ_FLASH are not set: the data made here,
# and a "flash" folder beside it.
target_compile_definitions(velmora PRIVATE KQ_DISC_FOLDER="${KQ_DATA_OUT}" KQ_FLASH_FOLDER="${CMAKE_BINARY_DIR}/flash")

if(TARGET kq_testsupport)
  # The input-script writer reads the remote's motion from the data sources, not the generated data:
  # the test programs compile while the data is made (only the generator's own tests, below, wait).
  target_compile_definitions(kq_testsupport PUBLIC KQ_DATA_DIR="${KQ_DATA_SOURCE}")
endif()
# The program's runs in process, on the pack and the blobs made here: the test programs of the
# folders tests/game/program, tests/game/menus/program and tests/game/menus/program_<name>. The
# program starts once a process, so each run has a folder, and a test program, of its own.
get_property(kq_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
list(FILTER kq_targets INCLUDE REGEX "^test_game_(menus_)?program(_[a-z0-9]+)?$")
foreach(program ${kq_targets})
  target_link_libraries(${program} PRIVATE kq_linkeddata)
  add_dependencies(${program} kq_data)
  target_compile_definitions(${program} PRIVATE KQ_DATA_OUT="${KQ_DATA_OUT}")
endforeach()
# The program started as a user starts it, on disc folders without usable data (one a pack of
# other files, made by the pack tool).
if(TARGET test_game_program_nodata)
  add_dependencies(test_game_program_nodata velmora kqpack)
  target_compile_definitions(test_game_program_nodata PRIVATE KQ_PROGRAM="$<TARGET_FILE:velmora>"
                             KQ_PACKTOOL="$<TARGET_FILE:kqpack>")
endif()
# The tour of the screens reads the art's recipes and the fonts' styles as the generator does.
if(TARGET test_game_program_tour)
  target_link_libraries(test_game_program_tour PRIVATE kq_datagen)
endif()
if(TARGET test_tools_datagen)
  target_link_libraries(test_tools_datagen PRIVATE kq_datagen kq_linkeddata)
  target_compile_definitions(test_tools_datagen PRIVATE KQ_DATA_OUT="${KQ_DATA_OUT}" KQ_DATA_GENERATED="${KQ_DATA_GENERATED}"
                             KQ_MAKE_PROGRAM="${CMAKE_MAKE_PROGRAM}")
endif()
# The whole-frame benchmark runs the program in process on the data made here.
if(TARGET bench_game_frames)
  target_link_libraries(bench_game_frames PRIVATE kq_linkeddata kq_resourcepack kq_standardheaderpack)
  add_dependencies(bench_game_frames kq_data)
  target_compile_definitions(bench_game_frames PRIVATE KQ_DATA_OUT="${KQ_DATA_OUT}" KQ_DATA_SOURCE="${KQ_DATA_SOURCE}")
endif()
