# Each game's Linux desktop entry and icon (series_game_desktop, called by add_series_game). The
# icon is rendered from the game's SVG with rsvg-convert at the usual theme sizes. Installed into a
# folder of its own, the desktop file is written at install time, when that folder is known, so
# its Exec and Icon lines name the installed files; in the Debian package it names the command on
# the PATH and the icon theme's name.
#
#   <icon>.svg          -> <build>/icons/<n>x<n>/<command>.png -> <share>/icons/hicolor/<n>x<n>/apps/
#                          and as is to <share>/icons/hicolor/scalable/apps/<command>.svg
#   <desktop>.in        -> <share>/applications/<command>.desktop
# <share> is <prefix>/share, or usr/share in the package (VANTOR_INSTALL_SHARE_DIR).

find_program(VANTOR_RSVG_CONVERT rsvg-convert)
set(VANTOR_ICON_SIZES 32 48 64 128 256)
add_custom_target(desktop_icons ALL)

function(series_game_desktop command icon_source desktop_template)
    set(icons "")
    foreach(size ${VANTOR_ICON_SIZES})
        set(dir ${CMAKE_BINARY_DIR}/icons/${size}x${size})
        set(icon ${dir}/${command}.png)
        if(VANTOR_RSVG_CONVERT)
            add_custom_command(OUTPUT ${icon}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                COMMAND ${VANTOR_RSVG_CONVERT} --format=png --width=${size} --height=${size}
                        --output=${icon}.part ${icon_source}
                COMMAND ${CMAKE_COMMAND} -E rename ${icon}.part ${icon}
                DEPENDS ${icon_source}
                COMMENT "Rendering the ${size} x ${size} desktop icon of ${command}"
                VERBATIM)
            list(APPEND icons ${icon})
            install(FILES ${icon} DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/icons/hicolor/${size}x${size}/apps
                    COMPONENT ${command})
        endif()
    endforeach()
    add_custom_target(desktop_icons_${command} DEPENDS ${icons})
    add_dependencies(desktop_icons desktop_icons_${command})
    install(FILES ${icon_source} DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/icons/hicolor/scalable/apps
            RENAME ${command}.svg COMPONENT ${command})

    if(VANTOR_PACKAGE)
        # /usr/games is on every player's PATH; the icon is found in the hicolor theme by its name.
        set(VANTOR_DESKTOP_EXEC ${command})
        set(VANTOR_DESKTOP_ICON ${command})
        configure_file(${desktop_template} ${CMAKE_BINARY_DIR}/${command}.desktop @ONLY)
        install(FILES ${CMAKE_BINARY_DIR}/${command}.desktop DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/applications
                COMPONENT ${command})
    else()
        # The install prefix is only known when `cmake --install --prefix` runs, so the file is made then.
        install(CODE "
            set(VANTOR_DESKTOP_EXEC \"\\\"\${CMAKE_INSTALL_PREFIX}/${command}\\\"\")
            set(VANTOR_DESKTOP_ICON \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/256x256/apps/${command}.png\")
            set(_desktop \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${command}.desktop\")
            message(STATUS \"Installing: \${_desktop}\")
            configure_file(\"${desktop_template}\" \"\${_desktop}\" @ONLY)
        " COMPONENT ${command})
    endif()
endfunction()
