# The Debian packages: `make package` configures a build folder with -DVANTOR_PACKAGE=ON, builds
# it and runs `cpack -G DEB`, which gives one package for each game that add_series_game knows
# (the global property SERIES_GAMES) and one for what the games share, all of one version:
#
#   halvik-common_<version>_all.deb            the series' shared part
#     /opt/halvik/Files/Common/                  fonts, pictures and the badge sound of every game
#     /usr/share/doc/halvik-common/copyright     machine-readable: our licence and the fonts'
#     /usr/share/doc/halvik-common/changelog.gz, /usr/share/lintian/overrides/halvik-common
#   <command>_<version>_<arch>.deb              each game, depending on halvik-common of its version
#     /opt/halvik/<command>, <command>-replay    the game and its replay checker, beside ...
#     /opt/halvik/Files/<NNN>/                   ... its own data folder
#     /usr/games/<command>                       absolute link to /opt/halvik/<command>, on the PATH
#     /usr/share/applications/<command>.desktop  desktop entry and hicolor icons (assets/desktop.cmake)
#     /usr/share/metainfo/<id>.metainfo.xml      AppStream entry, so software centres list the game
#     /usr/share/man/man6/<command>.6.gz
#     /usr/share/doc/<command>/copyright, changelog.gz; /usr/share/lintian/overrides/<command>
#
# Every game finds Files/ through the real path of its executable, so all the games live in one
# folder and the links on the PATH work; players cannot write /opt/halvik/Files/, so the games
# keep their files in the series' folder of the player's own ($XDG_DATA_HOME/halvik/Files/).
# A game's own texts (description, AppStream template, man page template) are in
# packaging/<command>/; packaging/README.md says what a new game adds there. The Depends line of a
# game is computed by dpkg-shlibdeps from the libraries it links.
#
# Two builds of the same sources, in any folders, give the same files byte for byte: every date
# is the changelog's (SOURCE_DATE_EPOCH, which cpack honours for the archives' times), the
# compiler is told to write no build path, the compressed documents carry no name or time, and
# the generated data tree is deterministic (songrender fixes the Ogg stream's serial number).

set(VANTOR_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VANTOR_PACKAGE_MAINTAINER
    "The Vantor team <maintainers@users.noreply.c-seed-e0ad0358.example>"
    CACHE STRING "Maintainer field of the Debian packages: name <address>")
set(VANTOR_HOMEPAGE "https://vantor-game.github.io/"
    CACHE STRING "The project's home page, ending in /: the packages' Homepage field")
# A game's AppStream id is the home page's host name reversed (a hyphen becomes an underscore)
# and its command; it must never change once published, since software centres key reviews and
# the installed state on it.
set(VANTOR_APPSTREAM_PREFIX io.github.vantor_game)
set(SERIES_DIR /${VANTOR_INSTALL_GAME_DIR})
set(SERIES_COMMON_PACKAGE ${SERIES_NAME}-common)

# ---- build flags: Debian's, from dpkg-buildflags, with every hardening feature -------------------
# -O2, -g (the packages strip the executables), stack protector, _FORTIFY_SOURCE, format checks,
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
# No path of the source or build folder in what the compiler writes (file names of assertions,
# debug information before stripping): the build folder may be anywhere.
set(_vantor_path_maps "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
string(APPEND CMAKE_C_FLAGS " ${_vantor_cppflags} ${_vantor_cflags} ${_vantor_path_maps}")
string(APPEND CMAKE_CXX_FLAGS " ${_vantor_cppflags} ${_vantor_cxxflags} ${_vantor_path_maps}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_vantor_ldflags}")

# ---- version and release date: the changelog's latest entry --------------------------------------
# "<source> (<version>) <distribution>; urgency=..." on its first line, the date on its first
# " -- name <address>  <RFC 5322 date>" line. The project's version must be the same.
file(STRINGS ${VANTOR_PACKAGING_DIR}/changelog _vantor_changelog)
list(GET _vantor_changelog 0 _vantor_heading)
if(NOT _vantor_heading MATCHES "^([a-z0-9][a-z0-9.+-]+) \\(([^)]+)\\) ")
    message(FATAL_ERROR "packaging/changelog: the first line names no version: ${_vantor_heading}")
endif()
set(VANTOR_SOURCE_PACKAGE ${CMAKE_MATCH_1})
if(NOT CMAKE_MATCH_2 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog's latest entry is ${CMAKE_MATCH_2}, the project is "
                        "${PROJECT_VERSION}: add an entry for the new version")
endif()
foreach(line ${_vantor_changelog})
    if(line MATCHES "^ -- .*>  ([A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9] [0-9:]+ [+-][0-9]+)$")
        set(_vantor_release_rfc "${CMAKE_MATCH_1}")
        break()
    endif()
endforeach()
if(NOT _vantor_release_rfc)
    message(FATAL_ERROR "packaging/changelog: no ' -- name <address>  date' line in the latest entry")
endif()
find_program(VANTOR_DATE date REQUIRED)
execute_process(COMMAND ${VANTOR_DATE} -u -d "${_vantor_release_rfc}" +%s
    OUTPUT_VARIABLE VANTOR_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${VANTOR_DATE} -u -d "@${VANTOR_RELEASE_EPOCH}" +%Y-%m-%d
    OUTPUT_VARIABLE VANTOR_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The time written into the packages: the release's, unless the builder sets its own.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(VANTOR_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    set(VANTOR_SOURCE_DATE_EPOCH ${VANTOR_RELEASE_EPOCH})
endif()

# ---- documents: compressed as Debian wants, the same bytes from the same input -------------------
set(_vantor_package_dir ${CMAKE_BINARY_DIR}/package)
find_program(VANTOR_GZIP gzip REQUIRED)
# gzip -9n: the best compression, and no name or time stamp, so the same input gives the same file.
function(vantor_gzip source output)
    get_filename_component(dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND sh -c "\"$0\" -9n < \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\""
                ${VANTOR_GZIP} ${source} ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${output}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VANTOR_PACKAGE_DOCUMENTS ${output})
endfunction()
vantor_gzip(${VANTOR_PACKAGING_DIR}/changelog ${_vantor_package_dir}/changelog.gz)

# What every package holds in /usr/share: its copyright file, the series' changelog and the
# lintian override that explains /opt/halvik/.
function(vantor_package_documents package component copyright)
    set(overrides ${_vantor_package_dir}/${package}/lintian-overrides)
    set(PACKAGE ${package})
    configure_file(${VANTOR_PACKAGING_DIR}/lintian-overrides.in ${overrides} @ONLY)
    install(FILES ${copyright} ${_vantor_package_dir}/changelog.gz DESTINATION usr/share/doc/${package}
            COMPONENT ${component})
    install(FILES ${overrides} DESTINATION usr/share/lintian/overrides RENAME ${package}
            COMPONENT ${component})
endfunction()
vantor_package_documents(${SERIES_COMMON_PACKAGE} common ${VANTOR_PACKAGING_DIR}/copyright)

# ---- one game's package: everything but the executables, data and desktop files -----------------
# Its texts come from packaging/<command>/: "description" (the summary on the first line, then
# the long description), "metainfo.xml.in" and "man.6.in" (configured with the variables below).
function(vantor_game_package command)
    set(texts ${VANTOR_PACKAGING_DIR}/${command})
    foreach(text description metainfo.xml.in man.6.in)
        if(NOT EXISTS ${texts}/${text})
            message(FATAL_ERROR "The package of ${command} needs packaging/${command}/${text}: "
                                "see packaging/README.md")
        endif()
    endforeach()
    get_property(GAME_TITLE GLOBAL PROPERTY SERIES_GAME_${command}_TITLE)
    get_property(GAME_NUMBER GLOBAL PROPERTY SERIES_GAME_${command}_NUMBER)
    get_property(GAME_FOLDER GLOBAL PROPERTY SERIES_GAME_${command}_FOLDER)
    set(GAME_COMMAND ${command})
    set(GAME_APPSTREAM_ID ${VANTOR_APPSTREAM_PREFIX}.${command})
    set(dir ${_vantor_package_dir}/${command})
    set(metainfo ${dir}/${GAME_APPSTREAM_ID}.metainfo.xml)
    configure_file(${texts}/metainfo.xml.in ${metainfo} @ONLY)
    configure_file(${texts}/man.6.in ${dir}/${command}.6 @ONLY)
    configure_file(${VANTOR_PACKAGING_DIR}/game-copyright.in ${dir}/copyright @ONLY)
    vantor_gzip(${dir}/${command}.6 ${dir}/${command}.6.gz)

    vantor_package_documents(${command} ${command} ${dir}/copyright)
    install(FILES ${dir}/${command}.6.gz DESTINATION usr/share/man/man6 COMPONENT ${command})
    install(FILES ${metainfo} DESTINATION usr/share/metainfo COMPONENT ${command})
    # Absolute, as Debian asks for links between top-level folders.
    install(CODE "
        set(_games \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/usr/games\")
        file(MAKE_DIRECTORY \"\${_games}\")
        message(STATUS \"Installing: \${_games}/${command} -> ${SERIES_DIR}/${command}\")
        file(CREATE_LINK ${SERIES_DIR}/${command} \"\${_games}/${command}\" SYMBOLIC)
    " COMPONENT ${command})
    # Stripped as Debian strips executables: no symbols, no compiler version notes.
    foreach(program ${command} ${command}-replay)
        install(CODE "
            execute_process(COMMAND ${VANTOR_STRIP} --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTOR_INSTALL_GAME_DIR}/${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        " COMPONENT ${command})
    endforeach()

    # The package's control fields.
    string(TOUPPER ${command} component)
    file(READ ${texts}/description description)
    string(STRIP "${description}" description)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${command} PARENT_SCOPE)
    set(CPACK_DEBIAN_${component}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
    set(CPACK_DEBIAN_${component}_DESCRIPTION "${description}" PARENT_SCOPE)
    set(CPACK_DEBIAN_${component}_PACKAGE_SECTION games PARENT_SCOPE)
    set(CPACK_DEBIAN_${component}_PACKAGE_SHLIBDEPS ON PARENT_SCOPE)
    set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "${SERIES_COMMON_PACKAGE} (= ${PROJECT_VERSION})"
        PARENT_SCOPE)
endfunction()

find_program(VANTOR_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)

# ---- the packages --------------------------------------------------------------------------------
# Made once every game's add_series_game call has run: the games' install rules come first, then
# each game's package rules, then CPack's configuration of all of them.
function(_vantor_packages)
    get_property(games GLOBAL PROPERTY SERIES_GAMES)
    if(NOT games)
        message(FATAL_ERROR "VANTOR_PACKAGE: add_series_game was never called, so there is nothing to package")
    endif()
    foreach(game ${games})
        vantor_game_package(${game})
    endforeach()
    get_property(documents GLOBAL PROPERTY VANTOR_PACKAGE_DOCUMENTS)
    add_custom_target(package_documents ALL DEPENDS ${documents})

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL common ${games})
    set(CPACK_PACKAGE_NAME ${VANTOR_SOURCE_PACKAGE})
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_CONTACT "${VANTOR_PACKAGE_MAINTAINER}")
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTOR_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SOURCE ${VANTOR_SOURCE_PACKAGE})
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTOR_HOMEPAGE}")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # The shared part holds no program: the same package for every architecture.
    set(CPACK_DEBIAN_COMMON_PACKAGE_NAME ${SERIES_COMMON_PACKAGE})
    set(CPACK_DEBIAN_COMMON_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
    set(CPACK_DEBIAN_COMMON_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_COMMON_DESCRIPTION "shared data of the Halvik series of arcade games
The fonts, pictures and sounds that every game of the Halvik series of small
arcade games for the Linux desktop loads: the title and credit faces, the
icons, the logos and the sound of a new badge. Each game's own package
depends on this one.")
    # cpack reads SOURCE_DATE_EPOCH for the time of every member of the archives.
    set(CPACK_PROJECT_CONFIG_FILE ${_vantor_package_dir}/cpack_project.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
         "# Written by packaging/debian.cmake: the packages' times are the release's.\n"
         "set(ENV{SOURCE_DATE_EPOCH} ${VANTOR_SOURCE_DATE_EPOCH})\n")
    include(CPack)
endfunction()
cmake_language(DEFER CALL _vantor_packages)
