# The Debian package (cpack -G DEB in the build folder): the installed tree under /usr, stripped,
# its library dependencies computed by dpkg-shlibdeps from the programs and the movie module.
set(TAVRIN_CONTACT "Tavrin developers <maintainers@tavrin.org>")

configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog packaging/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9nfk changelog
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavrin developers")
set(CPACK_PACKAGE_CONTACT "${TAVRIN_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section means a game in /usr/games, and this is the program that plays them,
# run from PATH (the manual page stays in section 6, with the games).
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Games' text is Japanese, drawn with these faces (found through fontconfig).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic | fonts-japanese-gothic, fonts-ipafont-mincho | fonts-japanese-mincho")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity | kdialog")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "player for Japanese visual novels stored in .tvn archives
Tavrin plays visual novels whose data live in .tvn archives: layered pictures
with masks and numbered transitions, Shift-JIS text typed into a message
window, voices, music and effects, choices, saves, backlog and galleries.
.
The package holds the program, a short demo game, and tvntool, which builds
and unpacks the archives for writers and translators.")
include(CPack)
