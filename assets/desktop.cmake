# The Linux desktop entry and its icon. The icon is rendered from icon/vantor.svg with
# rsvg-convert at the usual theme sizes. Installed into a folder of its own, the desktop file is
# written at install time, when that folder is known, so its Exec and Icon lines name the installed
# files; in the Debian package it names the command on the PATH and the icon theme's name.
#
#   icon/vantor.svg    -> <build>/icons/<n>x<n>/vantor.png -> <share>/icons/hicolor/<n>x<n>/apps/
#                         and as is to <share>/icons/hicolor/scalable/apps/vantor.svg
#   vantor.desktop.in  -> <share>/applications/vantor.desktop
# <share> is <prefix>/share, or usr/share in the package (VANTOR_INSTALL_SHARE_DIR).

find_program(VANTOR_RSVG_CONVERT rsvg-convert)
set(VANTOR_ICON_SOURCE ${CMAKE_CURRENT_LIST_DIR}/icon/vantor.svg)
set(VANTOR_ICON_SIZES 32 48 64 128 256)
set(_vantor_icons "")
foreach(size ${VANTOR_ICON_SIZES})
    set(dir ${CMAKE_BINARY_DIR}/icons/${size}x${size})
    set(icon ${dir}/vantor.png)
    if(VANTOR_RSVG_CONVERT)
        add_custom_command(OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${VANTOR_RSVG_CONVERT} --format=png --width=${size} --height=${size}
                    --output=${icon}.part ${VANTOR_ICON_SOURCE}
            COMMAND ${CMAKE_COMMAND} -E rename ${icon}.part ${icon}
            DEPENDS ${VANTOR_ICON_SOURCE}
            COMMENT "Rendering the ${size} x ${size} desktop icon"
            VERBATIM)
        list(APPEND _vantor_icons ${icon})
        install(FILES ${icon} DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/icons/hicolor/${size}x${size}/apps)
    endif()
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${_vantor_icons})
install(FILES ${VANTOR_ICON_SOURCE} DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/icons/hicolor/scalable/apps)

if(VANTOR_PACKAGE)
    # /usr/games is on every player's PATH; the icon is found in the hicolor theme by its name.
    set(VANTOR_DESKTOP_EXEC vantor)
    set(VANTOR_DESKTOP_ICON vantor)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/vantor.desktop.in ${CMAKE_BINARY_DIR}/vantor.desktop @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/vantor.desktop DESTINATION ${VANTOR_INSTALL_SHARE_DIR}/applications)
else()
    # The install prefix is only known when `cmake --install --prefix` runs, so the file is made then.
    install(CODE "
        set(VANTOR_DESKTOP_EXEC \"\\\"\${CMAKE_INSTALL_PREFIX}/vantor\\\"\")
        set(VANTOR_DESKTOP_ICON \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/256x256/apps/vantor.png\")
        set(_vantor_desktop \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/vantor.desktop\")
        message(STATUS \"Installing: \${_vantor_desktop}\")
        configure_file(\"${CMAKE_CURRENT_LIST_DIR}/vantor.desktop.in\" \"\${_vantor_desktop}\" @ONLY)
    ")
endif()
