# The Debian package: `make package` configures a build folder with -DVANTOR_PACKAGE=ON, builds
# it and runs `cpack -G DEB`, which gives vantor_<version>_<arch>.deb:
#
#   /opt/vantor/vantor, /opt/vantor/Files/     the game beside its data tree, as in any install
#   /usr/games/vantor                          absolute link to /opt/vantor/vantor, on the PATH
#   /usr/share/applications/vantor.desktop     desktop entry and hicolor icons (assets/desktop.cmake)
#   /usr/share/metainfo/<id>.metainfo.xml      AppStream entry, so software centres list the game
#   /usr/share/doc/vantor/copyright            machine-readable: our licence and the fonts'
#   /usr/share/doc/vantor/changelog.gz, /usr/share/man/man6/vantor.6.gz
#   /usr/share/lintian/overrides/vantor        why the game lives in /opt
#
# The game finds Files/ through the real path of its executable, so starting it through the link
# works; players cannot write /opt/vantor/Files/, so the game keeps their files in their own
# data folder. The Depends line is computed by dpkg-shlibdeps from the libraries it links.

set(VANTOR_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VANTOR_PACKAGE_MAINTAINER
    "The Vantor team <maintainers@users.noreply.c-seed-e0ad0358.example>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")
set(VANTOR_HOMEPAGE "https://vantor-game.github.io/"
    CACHE STRING "The project's home page, ending in /: the package's Homepage field")
set(VANTOR_SCREENSHOT_URL "${VANTOR_HOMEPAGE}screenshots/play.png"
    CACHE STRING "Where the AppStream screenshot is published (CI makes it: build-package/e2e/)")
# The AppStream id is the home page's host name reversed (a hyphen becomes an underscore); it must
# never change once published, since software centres key reviews and the installed state on it.
set(VANTOR_APPSTREAM_ID io.github.vantor_game.vantor)

# ---- build flags: Debian's, from dpkg-buildflags, with every hardening feature -------------------
# -O2, -g (the package strips the executable), stack protector, _FORTIFY_SOURCE, format checks,
# RELRO with immediate binding; position-independent executables are the compiler's default.
find_program(VANTOR_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VANTOR_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "VANTOR_PACKAGE needs dpkg-buildflags: install dpkg-dev (make package does)")
endif()
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(_vantor_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
    set(_vantor_maint_options hardening=+all)
endif()
function(vantor_dpkg_buildflags name out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${_vantor_maint_options}
                ${VANTOR_DPKG_BUILDFLAGS} --get ${name}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()
vantor_dpkg_buildflags(CPPFLAGS _vantor_cppflags)
vantor_dpkg_buildflags(CFLAGS _vantor_cflags)
vantor_dpkg_buildflags(CXXFLAGS _vantor_cxxflags)
vantor_dpkg_buildflags(LDFLAGS _vantor_ldflags)
string(APPEND CMAKE_C_FLAGS " ${_vantor_cppflags} ${_vantor_cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${_vantor_cppflags} ${_vantor_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_vantor_ldflags}")

# ---- version and release date: the changelog's latest entry --------------------------------------
# "vantor (<version>) <distribution>; urgency=..." on its first line, the date on its first
# " -- name <address>  <RFC 5322 date>" line. The project's version must be the same.
file(STRINGS ${VANTOR_PACKAGING_DIR}/changelog _vantor_changelog)
list(GET _vantor_changelog 0 _vantor_heading)
if(NOT _vantor_heading MATCHES "^vantor \\(([^)]+)\\) ")
    message(FATAL_ERROR "packaging/changelog: the first line names no version: ${_vantor_heading}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog's latest entry is ${CMAKE_MATCH_1}, the project is "
                        "${PROJECT_VERSION}: add an entry for the new version")
endif()
set(_vantor_month_numbers Jan 01 Feb 02 Mar 03 Apr 04 May 05 Jun 06 Jul 07 Aug 08 Sep 09 Oct 10
    Nov 11 Dec 12)
foreach(line ${_vantor_changelog})
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(_vantor_day ${CMAKE_MATCH_1})
        list(FIND _vantor_month_numbers ${CMAKE_MATCH_2} _vantor_month_at)
        math(EXPR _vantor_month_at "${_vantor_month_at} + 1")
        list(GET _vantor_month_numbers ${_vantor_month_at} _vantor_month)
        string(LENGTH "${_vantor_day}" _vantor_day_length)
        if(_vantor_day_length EQUAL 1)
            set(_vantor_day 0${_vantor_day})
        endif()
        set(VANTOR_RELEASE_DATE "${CMAKE_MATCH_3}-${_vantor_month}-${_vantor_day}")
        break()
    endif()
endforeach()
if(NOT VANTOR_RELEASE_DATE)
    message(FATAL_ERROR "packaging/changelog: no ' -- name <address>  date' line in the latest entry")
endif()

# ---- generated files: AppStream entry, man page, both compressed documents -----------------------
set(_vantor_package_dir ${CMAKE_BINARY_DIR}/package)
set(_vantor_metainfo ${_vantor_package_dir}/${VANTOR_APPSTREAM_ID}.metainfo.xml)
configure_file(${VANTOR_PACKAGING_DIR}/vantor.metainfo.xml.in ${_vantor_metainfo} @ONLY)
configure_file(${VANTOR_PACKAGING_DIR}/vantor.6.in ${_vantor_package_dir}/vantor.6 @ONLY)

# gzip -9n: the best compression, and no name or time stamp, so the same input gives the same file.
find_program(VANTOR_GZIP gzip REQUIRED)
function(vantor_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_vantor_package_dir}
        COMMAND sh -c "\"$0\" -9n < \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\""
                ${VANTOR_GZIP} ${source} ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${output}"
        VERBATIM)
endfunction()
vantor_gzip(${VANTOR_PACKAGING_DIR}/changelog ${_vantor_package_dir}/changelog.gz)
vantor_gzip(${_vantor_package_dir}/vantor.6 ${_vantor_package_dir}/vantor.6.gz)
add_custom_target(package_documents ALL
    DEPENDS ${_vantor_package_dir}/changelog.gz ${_vantor_package_dir}/vantor.6.gz)

# ---- what the package holds besides the game, its data tree and the desktop files ----------------
install(FILES ${VANTOR_PACKAGING_DIR}/copyright ${_vantor_package_dir}/changelog.gz
        DESTINATION usr/share/doc/vantor)
install(FILES ${_vantor_package_dir}/vantor.6.gz DESTINATION usr/share/man/man6)
install(FILES ${_vantor_metainfo} DESTINATION usr/share/metainfo)
install(FILES ${VANTOR_PACKAGING_DIR}/lintian-overrides DESTINATION usr/share/lintian/overrides
        RENAME vantor)
# Absolute, as Debian asks for links between top-level folders.
install(CODE "
    set(_vantor_games \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/usr/games\")
    file(MAKE_DIRECTORY \"\${_vantor_games}\")
    message(STATUS \"Installing: \${_vantor_games}/vantor -> /${VANTOR_INSTALL_GAME_DIR}/vantor\")
    file(CREATE_LINK /${VANTOR_INSTALL_GAME_DIR}/vantor \"\${_vantor_games}/vantor\" SYMBOLIC)
")

# Stripped as Debian strips executables: no symbols, no compiler version notes. The executable's
# install rule comes later in the file that includes this one, hence the deferred call.
find_program(VANTOR_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
function(_vantor_strip_executable)
    foreach(program vantor vantor-replay)
        install(CODE "
            execute_process(COMMAND ${VANTOR_STRIP} --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOR_INSTALL_GAME_DIR}/${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        ")
    endforeach()
endfunction()
cmake_language(DEFER CALL _vantor_strip_executable)

# ---- the package ---------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VANTOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTOR_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter over a scrolling starfield")
set(CPACK_PACKAGE_DESCRIPTION "\
Vantor is a small single-player arcade shooter for the Linux desktop. Steer a
hover pod with inertia along a wide strip of space, fire to the left or the
right, and fight formations of spinning enemies that fade in and drift toward
you. Destroyed enemies drop pickups that score and power up the weapon; stay
inside the wandering safe zone, where the pod keeps its health.

Three difficulty settings, music composed while you play, a results table of
every finished game, badges, rebindable keyboard and joystick controls, a
window or full screen at any resolution, and OpenGL or SDL's renderers.")
include(CPack)
