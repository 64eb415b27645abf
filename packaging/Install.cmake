# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installation: the program, its desktop entry, manual page, icons and
# AppStream data; and the packages CPack makes of them.

set(app_id org.kemlot.Kemlot)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

# Debian keeps games in /usr/games; elsewhere they go with the other programs.
if(EXISTS /etc/debian_version)
    set(default_games_dir games)
else()
    set(default_games_dir ${CMAKE_INSTALL_BINDIR})
endif()
set(KEMLOT_INSTALL_GAMESDIR ${default_games_dir} CACHE STRING
    "Where the program is installed, under the install prefix (or an absolute path)")

install(TARGETS kemlot RUNTIME DESTINATION ${KEMLOT_INSTALL_GAMESDIR})
# No compiler's note in the installed program (stripping keeps it).
find_program(OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(OBJCOPY)
    install(CODE "
        set(installed \"${KEMLOT_INSTALL_GAMESDIR}/kemlot\")
        if(NOT IS_ABSOLUTE \"\${installed}\")
            set(installed \"\${CMAKE_INSTALL_PREFIX}/\${installed}\")
        endif()
        execute_process(COMMAND \"${OBJCOPY}\" --remove-section=.comment \"\$ENV{DESTDIR}\${installed}\"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR \"objcopy could not take .comment out of \${installed}\")
        endif()
    ")
endif()

# The desktop entry starts the installed program by its full path, under the
# prefix the install really uses (the package's, not the build's default),
# and has it keep its records in the user's data folder. Installed with
# file(INSTALL), so that install_manifest.txt lists it.
install(CODE "
    set(KEMLOT_GAMES_DIR \"${KEMLOT_INSTALL_GAMESDIR}\")
    if(NOT IS_ABSOLUTE \"\${KEMLOT_GAMES_DIR}\")
        set(KEMLOT_GAMES_DIR \"\${CMAKE_INSTALL_PREFIX}/\${KEMLOT_GAMES_DIR}\")
    endif()
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${app_id}.desktop.in\"
                   \"${PROJECT_BINARY_DIR}/packaging/${app_id}.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
         TYPE FILE FILES \"${PROJECT_BINARY_DIR}/packaging/${app_id}.desktop\")
")
install(FILES packaging/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES assets/icons/${size}x${size}/kemlot.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${app_id}.png)
endforeach()
install(FILES assets/icons/scalable/kemlot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${app_id}.svg)

# The manual page and Debian's changelog, compressed as Debian wants them:
# gzip -9n, no name or time stamp inside, so the bytes depend on the text alone.
find_program(GZIP gzip REQUIRED)
set(man_page ${PROJECT_BINARY_DIR}/packaging/kemlot.6.gz)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/kemlot.6 > ${man_page}
                   DEPENDS packaging/kemlot.6 VERBATIM)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
                   DEPENDS packaging/changelog VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${man_page} ${changelog})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The licence: under its own name, and as Debian's machine-readable
# copyright file with the changelog in the .deb instead.
install(FILES LICENSE AUTHORS DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# A Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME kemlot)
set(CPACK_PACKAGE_VENDOR "Kemlot developers")
set(CPACK_PACKAGE_CONTACT "Kemlot developers <kemlot@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player reaction game for one keyboard")
set(CPACK_PACKAGE_DESCRIPTION "A number runs from 00 upwards and wraps; each player has ten presses
(Space and Enter) to catch numbers into a score. A score that lands on exactly
333 falls back to 0. High-score tables of each speed are kept in stat.stt:
in the user's data folder (~/.local/share/kemlot) when the game is started
from the desktop's menu, in the current folder when started from a terminal.")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL game debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kemlot developers <kemlot@users.noreply.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see it: the fonts the windows
# are laid out with. Qt's X platform plugin comes with libqt6gui6; the
# Wayland one is wanted on a Wayland desktop without XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
# Reproducible: the package's time stamps are the last commit's, unless
# SOURCE_DATE_EPOCH says otherwise when cpack runs.
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE last_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(last_commit_time)
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/CPackTimes.cmake
         "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${last_commit_time})\nendif()\n")
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/CPackTimes.cmake)
endif()
set(CPACK_GENERATOR DEB)

# A source tarball (cmake --build build --target package_source): the
# sources under one top folder, kemlot-<version>, and nothing a build, a
# test run or git left.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME kemlot-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES
    "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/build[^/]*$" "\\\\.log$" "/stat\\\\.stt$" "/_CPack_Packages/"
    "\\\\.deb$" "\\\\.tar\\\\.gz$" "/corpus/" "\\\\.user$" "~$")
include(CPack)
