# The data tree: ${CMAKE_BINARY_DIR}/Files/Common/ (the framework's shared assets) and
# ${CMAKE_BINARY_DIR}/Files/<game folder>/ (each game's, made by series_game_data, which
# add_series_game calls), generated from the sources in assets/ on every build. Nothing binary lives in the repository: pictures are rendered from SVG with
# rsvg-convert, sounds are synthesised from text recipes by tools/sfxgen, fonts are copied from
# Debian font packages. assets/README.md explains how to add an asset.
#
#   assets/common/*.svg        -> Files/Common/<name>.png
#   assets/sounds/*.sfx        -> Files/Common/<name>.wav
#   three font faces           -> Files/Common/<the names the framework loads>.ttf
# and for each game, from the folders its add_series_game call names:
#   ASSETS/*.svg               -> Files/<game folder>/<name>.png
#   ASSETS/sounds/*.sfx        -> Files/<game folder>/<name>.wav
#   INSTRUMENTS/*.sfx          -> Files/<game folder>/music/<name>.wav (instrument samples)
#   SONGS/*.ini                -> Files/<game folder>/music/<name>.ini (song files)
#   MUSIC <song> <seed> <n>    -> Files/<game folder>/<song>.ogg (n phrases rendered by songrender)

set(VANTOR_FILES_DIR ${CMAKE_BINARY_DIR}/Files)
set(VANTOR_COMMON_DIR ${VANTOR_FILES_DIR}/Common)
set(VANTOR_ASSETS_DIR ${CMAKE_CURRENT_LIST_DIR})

# ---- tools ---------------------------------------------------------------------------------------
# The synthesiser is a library so that its tests can link it too.
add_library(vantor_sfx STATIC ${CMAKE_SOURCE_DIR}/tools/sfx/synth.cpp)
target_include_directories(vantor_sfx PUBLIC ${CMAKE_SOURCE_DIR}/tools)
vantor_warnings(vantor_sfx)

add_executable(sfxgen ${CMAKE_SOURCE_DIR}/tools/sfxgen.cpp)
target_link_libraries(sfxgen PRIVATE vantor_sfx)
vantor_warnings(sfxgen)
set_target_properties(sfxgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

find_program(VANTOR_RSVG_CONVERT rsvg-convert)
if(NOT VANTOR_RSVG_CONVERT)
    message(WARNING "data tree: rsvg-convert not found; install librsvg2-bin (or run 'make deps'). "
                    "Building the pictures will fail until it is installed.")
endif()

# Every generated file of the common part is listed here; the data_tree target depends on all of
# them (and on each game's own target).
set_property(GLOBAL PROPERTY VANTOR_DATA_FILES "")

# Renders an SVG source to a PNG at the size its <svg> element gives.
function(vantor_data_picture svg output)
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${output})
    get_filename_component(dir ${output} DIRECTORY)
    if(VANTOR_RSVG_CONVERT)
        # Written under a temporary name, so an interrupted render never looks finished.
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${VANTOR_RSVG_CONVERT} --format=png --output=${output}.part ${svg}
            COMMAND ${CMAKE_COMMAND} -E rename ${output}.part ${output}
            DEPENDS ${svg}
            COMMENT "Rendering ${rel}"
            VERBATIM)
    else()
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E echo "rsvg-convert is missing: install librsvg2-bin to render ${rel}"
            COMMAND ${CMAKE_COMMAND} -E false
            VERBATIM)
    endif()
    set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${output})
endfunction()

# Synthesises a sound recipe into a WAV file with sfxgen.
function(vantor_data_sound recipe output)
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${output})
    get_filename_component(dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND sfxgen ${recipe} ${output}
        DEPENDS sfxgen ${recipe}
        COMMENT "Synthesising ${rel}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${output})
endfunction()

# Every *.svg of picture_dir and every *.sfx of sound_dir, into one folder of the tree.
function(vantor_data_folder picture_dir sound_dir dest_dir)
    file(GLOB pictures CONFIGURE_DEPENDS ${picture_dir}/*.svg)
    foreach(svg ${pictures})
        get_filename_component(name ${svg} NAME_WE)
        vantor_data_picture(${svg} ${dest_dir}/${name}.png)
    endforeach()
    file(GLOB recipes CONFIGURE_DEPENDS ${sound_dir}/*.sfx)
    foreach(recipe ${recipes})
        get_filename_component(name ${recipe} NAME_WE)
        vantor_data_sound(${recipe} ${dest_dir}/${name}.wav)
    endforeach()
endfunction()

# ---- fonts ---------------------------------------------------------------------------------------
# Font packages put their files in different sub-folders on different systems, so each face is
# looked up by file name under the usual font roots. A cache variable overrides the search.
set(VANTOR_FONT_ROOTS /usr/share/fonts /usr/local/share/fonts $ENV{HOME}/.local/share/fonts
    $ENV{HOME}/.fonts)

# Finds file_name, stores its path in the cache variable var and copies it to Files/Common/dest.
function(vantor_data_font var file_name package dest)
    if(NOT ${var} OR NOT EXISTS "${${var}}")
        set(found "")
        foreach(root ${VANTOR_FONT_ROOTS})
            if(IS_DIRECTORY ${root})
                file(GLOB_RECURSE hits LIST_DIRECTORIES false "${root}/${file_name}")
                if(hits)
                    list(SORT hits)
                    list(GET hits 0 found)
                    break()
                endif()
            endif()
        endforeach()
        set(${var} "${found}" CACHE FILEPATH "Font file copied to Files/Common/${dest}" FORCE)
        if(NOT found)
            message(WARNING "data tree: ${file_name} not found; install ${package}. "
                            "The build of the data tree will fail until it is found.")
        endif()
    endif()
    set(output ${VANTOR_COMMON_DIR}/${dest})
    set(depends ${VANTOR_ASSETS_DIR}/copy_font.cmake)
    if(${var})
        list(APPEND depends ${${var}})
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DFONT_SOURCE=${${var}} -DFONT_NAME=${file_name}
                -DFONT_PACKAGE=${package} -DFONT_VARIABLE=${var} -DFONT_DEST=${output}
                -P ${VANTOR_ASSETS_DIR}/copy_font.cmake
        DEPENDS ${depends}
        COMMENT "Copying font Files/Common/${dest}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${output})
endfunction()

# Small UI text: overlay, settings, results, credits. A condensed face, so the credit lines fit
# the narrow credits panel at the font sizes of small displays.
vantor_data_font(VANTOR_FONT_TECHNICAL RobotoCondensed-Regular.ttf fonts-roboto-unhinted
                 "SVBasicManual.ttf")
# Big, bold and condensed: titles and prompts.
vantor_data_font(VANTOR_FONT_DISPLAY RobotoCondensed-Bold.ttf fonts-roboto-unhinted
                 "Blue Highway.ttf")
# Decorative.
vantor_data_font(VANTOR_FONT_DECORATIVE RampartOne-Regular.ttf fonts-rampart
                 "Acknowledge TT Vell.ttf")

# ---- pictures and sounds -------------------------------------------------------------------------
vantor_data_folder(${VANTOR_ASSETS_DIR}/common ${VANTOR_ASSETS_DIR}/sounds ${VANTOR_COMMON_DIR})

# ---- music: songrender plays a song through the sequencer offline and encodes it as Ogg Vorbis ---
pkg_check_modules(VORBISENC IMPORTED_TARGET vorbisenc vorbis ogg)
if(VORBISENC_FOUND AND TARGET vantor_framework)
    add_executable(songrender ${CMAKE_SOURCE_DIR}/tools/songrender.cpp)
    target_link_libraries(songrender PRIVATE vantor_framework PkgConfig::VORBISENC)
    vantor_warnings(songrender)
    set_target_properties(songrender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
elseif(NOT VORBISENC_FOUND)
    message(WARNING "data tree: vorbisenc not found; install libvorbis-dev to render the games' music")
endif()

# ---- the target ----------------------------------------------------------------------------------
get_property(_vantor_data_files GLOBAL PROPERTY VANTOR_DATA_FILES)
add_custom_target(data_tree ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTOR_COMMON_DIR}
    DEPENDS ${_vantor_data_files}
    COMMENT "Data tree ready in Files/"
    VERBATIM)

# Installs exactly the generated files, not what a run of a program left in Files/ (log, setup
# file, scores, screenshots).
function(vantor_install_data files component)
    foreach(output ${files})
        file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${output})
        get_filename_component(rel_dir ${rel} DIRECTORY)
        install(FILES ${output} DESTINATION ${VANTOR_INSTALL_GAME_DIR}/${rel_dir} COMPONENT ${component})
    endforeach()
endfunction()
vantor_install_data("${_vantor_data_files}" common)

# One game's folder of the tree, Files/<folder>/, with a target of its own (data_tree_<command>)
# that data_tree and the game's executable depend on. The arguments are add_series_game's.
function(series_game_data command folder assets instruments songs music)
    set(game_dir ${VANTOR_FILES_DIR}/${folder})
    set_property(GLOBAL PROPERTY VANTOR_DATA_FILES "")
    vantor_data_folder(${assets} ${assets}/sounds ${game_dir})
    set(music_files "")
    file(GLOB recipes CONFIGURE_DEPENDS ${instruments}/*.sfx)
    foreach(recipe ${recipes})
        get_filename_component(name ${recipe} NAME_WE)
        vantor_data_sound(${recipe} ${game_dir}/music/${name}.wav)
        list(APPEND music_files ${game_dir}/music/${name}.wav)
    endforeach()
    file(GLOB song_files CONFIGURE_DEPENDS ${songs}/*.ini)
    foreach(song ${song_files})
        get_filename_component(name ${song} NAME)
        add_custom_command(OUTPUT ${game_dir}/music/${name}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${game_dir}/music
            COMMAND ${CMAKE_COMMAND} -E copy ${song} ${game_dir}/music/${name}
            DEPENDS ${song}
            COMMENT "Copying song ${folder}/music/${name}"
            VERBATIM)
        set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${game_dir}/music/${name})
        list(APPEND music_files ${game_dir}/music/${name})
    endforeach()
    if(music AND TARGET songrender)
        list(GET music 0 song)
        list(GET music 1 seed)
        list(GET music 2 phrases)
        set(ogg ${game_dir}/${song}.ogg)
        add_custom_command(OUTPUT ${ogg}
            COMMAND songrender ${game_dir} ${song} ${seed} ${phrases} ${ogg}.part.ogg
            COMMAND ${CMAKE_COMMAND} -E rename ${ogg}.part.ogg ${ogg}
            DEPENDS songrender ${music_files}
            COMMENT "Rendering ${folder}/${song}.ogg"
            VERBATIM)
        set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${ogg})
    endif()
    get_property(files GLOBAL PROPERTY VANTOR_DATA_FILES)
    # The game folder must exist even while it holds nothing: the program changes into it at start.
    add_custom_target(data_tree_${command}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${game_dir}
        DEPENDS ${files}
        COMMENT "Data tree ready in Files/${folder}/"
        VERBATIM)
    add_dependencies(data_tree data_tree_${command})
    vantor_install_data("${files}" ${command})
    install(CODE "file(MAKE_DIRECTORY
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOR_INSTALL_GAME_DIR}/Files/${folder}\")" COMPONENT ${command})
endfunction()

# The synthesiser's tests (tests/tools) link the library and check the generated tree. The test
# targets are made after this file is read, so the link is added once the whole file is done.
function(_vantor_link_tool_tests)
    if(TARGET tools_tests)
        target_link_libraries(tools_tests PRIVATE vantor_sfx)
        add_dependencies(tools_tests sfxgen data_tree)
        target_compile_definitions(tools_tests PRIVATE
            VANTOR_SFXGEN="$<TARGET_FILE:sfxgen>" VANTOR_GAME_FOLDER="${VANTOR_GAME_FOLDER}")
    endif()
endfunction()
cmake_language(DEFER CALL _vantor_link_tool_tests)

# The music tests listen to the songs with the generated samples. The whole-program tests list
# their cases from the tree (one per asset file) when ctest discovers them right after linking,
# so the tree must be complete by then.
function(_vantor_link_music_tests)
    if(TARGET music_tests)
        add_dependencies(music_tests data_tree)
        target_compile_definitions(music_tests PRIVATE VANTOR_GAME_FOLDER="${VANTOR_GAME_FOLDER}")
    endif()
    if(TARGET e2e_tests)
        add_dependencies(e2e_tests data_tree)
    endif()
endfunction()
cmake_language(DEFER CALL _vantor_link_music_tests)
