# Glint's data tree, Files/043/, generated from assets/glint/ the way data_tree.cmake makes the
# tree of the series' first game: pictures from SVG, numbered sound effects from recipes, the
# series' instrument samples, Glint's own song and the in-game music rendered from it.
#
#   assets/glint/*.svg           -> Files/043/<name>.png
#   assets/glint/sounds/*.sfx    -> Files/043/<name>.wav
#   assets/music/*.sfx           -> Files/043/music/<name>.wav (the instruments)
#   assets/glint/music/*.ini     -> Files/043/music/<name>.ini
#   assets/glint/music/Glimmer.ini -> Files/043/Glimmer.ogg (rendered by songrender)

set(GLINT_ASSETS_DIR ${CMAKE_CURRENT_LIST_DIR}/glint)
set(GLINT_GAME_DIR ${VANTOR_FILES_DIR}/043)
set(_glint_before "")
get_property(_glint_before GLOBAL PROPERTY VANTOR_DATA_FILES)
set_property(GLOBAL PROPERTY VANTOR_DATA_FILES "")

vantor_data_folder(${GLINT_ASSETS_DIR} ${GLINT_ASSETS_DIR}/sounds ${GLINT_GAME_DIR})
file(GLOB _glint_instruments CONFIGURE_DEPENDS ${VANTOR_ASSETS_DIR}/music/*.sfx)
foreach(recipe ${_glint_instruments})
    get_filename_component(name ${recipe} NAME_WE)
    vantor_data_sound(${recipe} ${GLINT_GAME_DIR}/music/${name}.wav)
endforeach()
file(GLOB _glint_songs CONFIGURE_DEPENDS ${GLINT_ASSETS_DIR}/music/*.ini)
foreach(song ${_glint_songs})
    get_filename_component(name ${song} NAME)
    add_custom_command(OUTPUT ${GLINT_GAME_DIR}/music/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GLINT_GAME_DIR}/music
        COMMAND ${CMAKE_COMMAND} -E copy ${song} ${GLINT_GAME_DIR}/music/${name}
        DEPENDS ${song}
        COMMENT "Copying song 043/music/${name}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${GLINT_GAME_DIR}/music/${name})
endforeach()
get_property(_glint_music_inputs GLOBAL PROPERTY VANTOR_DATA_FILES)
if(TARGET songrender)
    # 40 phrases of 64 steps at 62 ms: about two and a half minutes; the play loop restarts it.
    set(_glint_music ${GLINT_GAME_DIR}/Glimmer.ogg)
    add_custom_command(OUTPUT ${_glint_music}
        COMMAND songrender ${GLINT_GAME_DIR} Glimmer 4343 40 ${_glint_music}.part.ogg
        COMMAND ${CMAKE_COMMAND} -E rename ${_glint_music}.part.ogg ${_glint_music}
        DEPENDS songrender ${_glint_music_inputs}
        COMMENT "Rendering 043/Glimmer.ogg"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VANTOR_DATA_FILES ${_glint_music})
endif()

get_property(_glint_data_files GLOBAL PROPERTY VANTOR_DATA_FILES)
set_property(GLOBAL PROPERTY VANTOR_DATA_FILES ${_glint_before})
add_custom_target(glint_data ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTOR_COMMON_DIR} ${GLINT_GAME_DIR}
    DEPENDS ${_glint_data_files}
    COMMENT "Glint's data ready in Files/043/"
    VERBATIM)
# The fonts and shared pictures of Files/Common/ come with the first game's tree.
add_dependencies(glint_data data_tree)
foreach(output ${_glint_data_files})
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${output})
    get_filename_component(rel_dir ${rel} DIRECTORY)
    install(FILES ${output} DESTINATION ${VANTOR_INSTALL_GAME_DIR}/${rel_dir})
endforeach()

# Glint's desktop entry and icons, as desktop.cmake makes the first game's.
set(_glint_icons "")
foreach(size 32 48 64 128 256)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/glint.png)
    if(VANTOR_RSVG_CONVERT)
        add_custom_command(OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${VANTOR_RSVG_CONVERT} --format=png --width=${size} --height=${size}
                    --output=${icon}.part ${GLINT_ASSETS_DIR}/icon.svg
            COMMAND ${CMAKE_COMMAND} -E rename ${icon}.part ${icon}
            DEPENDS ${GLINT_ASSETS_DIR}/icon.svg
            COMMENT "Rendering Glint's ${size} x ${size} desktop icon"
            VERBATIM)
        list(APPEND _glint_icons ${icon})
        install(FILES ${icon} DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/icons/hicolor/${size}x${size}/apps)
    endif()
endforeach()
add_custom_target(glint_icons ALL DEPENDS ${_glint_icons})
install(FILES ${GLINT_ASSETS_DIR}/icon.svg DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/icons/hicolor/scalable/apps
        RENAME glint.svg)
if(VANTOR_PACKAGE)
    set(GLINT_DESKTOP_EXEC glint)
    set(GLINT_DESKTOP_ICON glint)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/glint.desktop.in ${CMAKE_BINARY_DIR}/glint.desktop @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/glint.desktop DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/applications)
else()
    install(CODE "
        set(GLINT_DESKTOP_EXEC \"\\\"\${CMAKE_INSTALL_PREFIX}/glint\\\"\")
        set(GLINT_DESKTOP_ICON \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/256x256/apps/glint.png\")
        set(_glint_desktop \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/glint.desktop\")
        message(STATUS \"Installing: \${_glint_desktop}\")
        configure_file(\"${CMAKE_CURRENT_LIST_DIR}/glint.desktop.in\" \"\${_glint_desktop}\" @ONLY)
    ")
endif()
