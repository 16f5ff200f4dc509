# add_series_game: one call adds a game of the series to the build.
#
#   add_series_game(<command>
#       TITLE <title> NUMBER <number in the series>
#       SOURCES <folder of the game's code>            -> library <command>_game
#       ASSETS <folder>        pictures (*.svg) and sounds/*.sfx of the game's data folder
#       INSTRUMENTS <folder>   the sequencer's instrument recipes (*.sfx)
#       SONGS <folder>         the game's song files (*.ini)
#       [MUSIC <song> <seed> <phrases>]   in-game music rendered from one of the songs
#       ICON <svg> DESKTOP <desktop entry template>
#       [TESTS <test folders>]) the folders under tests/ whose executables link the game
#
# It makes the game's library, its executable <command> (the series' entry point, src/main.cpp),
# its replay checker <command>-replay (src/replay_main.cpp), Files/<NNN>/ from its assets, its
# desktop entry and icons, and their install rules (install component <command>). The game's
# library must define framework::ConnectGame(). The games are listed in the global property
# SERIES_GAMES, each with SERIES_GAME_<command>_TITLE, _NUMBER, _FOLDER, _SOURCES, _ASSETS and _SONGS, for
# the packaging and the checks that read them.

function(add_series_game command)
    cmake_parse_arguments(PARSE_ARGV 1 GAME "" "TITLE;NUMBER;SOURCES;ASSETS;INSTRUMENTS;SONGS;ICON;DESKTOP"
                          "MUSIC;TESTS")
    foreach(required TITLE NUMBER SOURCES ASSETS INSTRUMENTS SONGS ICON DESKTOP)
        if(NOT GAME_${required})
            message(FATAL_ERROR "add_series_game(${command}): ${required} is missing")
        endif()
    endforeach()
    # The game folder: the number's last three digits, the rule the program follows.
    set(padded "000${GAME_NUMBER}")
    string(LENGTH "${padded}" length)
    math(EXPR from "${length} - 3")
    string(SUBSTRING "${padded}" ${from} 3 folder)

    # ---- code: the library, the game and its replay checker ----
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${GAME_SOURCES}/*.cpp)
    vantor_library(${command}_game "${sources}" vantor_framework)
    add_executable(${command} ${CMAKE_SOURCE_DIR}/src/main.cpp)
    add_executable(${command}-replay ${CMAKE_SOURCE_DIR}/src/replay_main.cpp)
    foreach(program ${command} ${command}-replay)
        target_link_libraries(${program} PRIVATE ${command}_game)
        set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
        vantor_warnings(${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${VANTOR_INSTALL_GAME_DIR} COMPONENT ${command})
    endforeach()
    # Only the checker exports replays to video, so only it links FFmpeg's libraries.
    target_link_libraries(${command}-replay PRIVATE vantor_video)

    # ---- data, desktop entry and icons ----
    series_game_data(${command} ${folder} ${CMAKE_SOURCE_DIR}/${GAME_ASSETS}
                     ${CMAKE_SOURCE_DIR}/${GAME_INSTRUMENTS} ${CMAKE_SOURCE_DIR}/${GAME_SONGS} "${GAME_MUSIC}")
    add_dependencies(${command} data_tree_${command})
    series_game_desktop(${command} ${CMAKE_SOURCE_DIR}/${GAME_ICON} ${CMAKE_SOURCE_DIR}/${GAME_DESKTOP})

    # ---- tests: the named folders link the game ----
    foreach(test_folder ${GAME_TESTS})
        set_property(GLOBAL PROPERTY SERIES_TEST_LIBRARY_${test_folder} ${command}_game)
    endforeach()

    set_property(GLOBAL APPEND PROPERTY SERIES_GAMES ${command})
    set_property(GLOBAL PROPERTY SERIES_GAME_${command}_TITLE "${GAME_TITLE}")
    set_property(GLOBAL PROPERTY SERIES_GAME_${command}_NUMBER ${GAME_NUMBER})
    set_property(GLOBAL PROPERTY SERIES_GAME_${command}_FOLDER ${folder})
    set_property(GLOBAL PROPERTY SERIES_GAME_${command}_SOURCES ${GAME_SOURCES})
    set_property(GLOBAL PROPERTY SERIES_GAME_${command}_ASSETS ${GAME_ASSETS})
    set_property(GLOBAL PROPERTY SERIES_GAME_${command}_SONGS ${GAME_SONGS})
endfunction()
