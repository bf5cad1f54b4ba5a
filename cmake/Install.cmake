# Where everything goes (GNUInstallDirs, so --prefix and the usual -DCMAKE_INSTALL_* work):
#   bin/hangets                                   the game
#   share/hangets/assets/                         pictures, fonts (with their licences), sounds
#   share/hangets/plans/                          the levels' proven plans, which the hints show
#   share/applications/<id>.desktop               menu entry
#   share/metainfo/<id>.metainfo.xml              AppStream description
#   share/icons/hicolor/<N>x<N>/apps/<id>.png     icons, 16..512, and scalable/apps/<id>.svg
#   share/man/man6/hangets.6.gz                   made from --help by help2man
#   share/doc/hangets/                            LICENSE, README.md, copyright (Debian's format),
#                                                 changelog.gz
# The Debian package moves the game to /usr/games (cmake/DebGames.cmake).
# The data folder's place relative to bin/ is compiled into the game (HANGETS_DATA_DIR_FROM_BIN).

# Reverse-DNS id: the names of the desktop entry, the metainfo and the icons (Icon= in data/hangets.desktop).
set(HANGETS_APP_ID io.github.hangets.hangets)
set(HANGETS_HOMEPAGE "https://github.com/hangets/hangets" CACHE STRING "Project home page named in the metainfo")
set(HANGETS_SCREENSHOT_URL "https://raw.githubusercontent.com/hangets/hangets/main/docs/screenshot.png"
  CACHE STRING "Published copy of docs/screenshot.png, named in the metainfo")
set(HANGETS_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(HANGETS_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS hangets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets DESTINATION ${CMAKE_INSTALL_DATADIR}/hangets)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tests/data/plans DESTINATION ${CMAKE_INSTALL_DATADIR}/hangets
  FILES_MATCHING PATTERN "*.plan")

install(FILES ${HANGETS_DATA}/hangets.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${HANGETS_APP_ID}.desktop)
configure_file(${HANGETS_DATA}/hangets.metainfo.xml.in ${PROJECT_BINARY_DIR}/${HANGETS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${HANGETS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${HANGETS_ICON_SIZES})
  install(FILES ${HANGETS_DATA}/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${HANGETS_APP_ID}.png)
endforeach()
install(FILES ${HANGETS_DATA}/icons/hangets.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${HANGETS_APP_ID}.svg)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${HANGETS_DATA}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog's newest entry names the version being built, or the package would lie.
file(STRINGS ${HANGETS_DATA}/debian/changelog HANGETS_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT HANGETS_CHANGELOG_TOP MATCHES "^hangets \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog begins with \"${HANGETS_CHANGELOG_TOP}\", "
                      "not with an entry for hangets ${PROJECT_VERSION}")
endif()
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9nc ${HANGETS_DATA}/debian/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${HANGETS_DATA}/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(hangets_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The man page is --help and --version as help2man reads them from the built game, plus the
# sections in data/hangets.h2m, so it cannot drift from the program.
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/hangets.6.gz
    COMMAND ${HELP2MAN} --no-info --section=6 --name=${PROJECT_DESCRIPTION}
            --include=${HANGETS_DATA}/hangets.h2m --output=${PROJECT_BINARY_DIR}/hangets.6 $<TARGET_FILE:hangets>
    COMMAND ${GZIP} -9nf ${PROJECT_BINARY_DIR}/hangets.6
    DEPENDS hangets ${HANGETS_DATA}/hangets.h2m
    COMMENT "Making the man page hangets.6 from --help"
    VERBATIM)
  add_custom_target(hangets_man ALL DEPENDS ${PROJECT_BINARY_DIR}/hangets.6.gz)
  install(FILES ${PROJECT_BINARY_DIR}/hangets.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man not found: no man page (scripts/setup.sh installs it)")
endif()

# Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME hangets)
set(CPACK_PACKAGE_VENDOR "hangets")
set(CPACK_PACKAGE_CONTACT "hangets developers <hangets@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${HANGETS_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebGames.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GL is reached through SDL, which opens libGL / libEGL at run time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# The summary line comes first by itself; CPack indents these lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pirates hang from gallows, walls and islands. Aim the cannon, fire, and cut
their ropes with the cannon ball to set them free. Thirty levels; the texts
of the game are Chinese.")
include(CPack)
