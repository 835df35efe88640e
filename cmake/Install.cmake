# What `cmake --install` puts where, and the Debian package that CPack makes of it.
include(GNUInstallDirs)

install(TARGETS robotenv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages are installed compressed, as the Debian tools expect them.
set(MAN_PAGE ${CMAKE_BINARY_DIR}/robotenv.1.gz)
add_custom_command(OUTPUT ${MAN_PAGE}
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/robotenv.1 > ${MAN_PAGE}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/robotenv.1
                   COMMENT "Compressing the man page")
add_custom_target(man_page ALL DEPENDS ${MAN_PAGE})
install(FILES ${MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES data/robotenv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES src/app/qt/robot.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME robotenv.png)
install(FILES data/robotenv-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME robotenv.png)

# The guide shows the window's pictures beside it.
install(FILES README.md docs/GUIDE.md docs/window.png docs/window-enlarged.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(ROBOTENV_MAINTAINER "robotenv developers <robotenv@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME robotenv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ROBOTENV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test server for chat bots")
set(CPACK_PACKAGE_DESCRIPTION
    "robotenv plays the text gateway of an online game's chat service, so that a chat bot can be \
developed and tested without the real service. The operator, by hand or with scripts, makes \
simulated users join, talk, whisper, leave, and get kicked or banned. It runs with a window or \
headless in a terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the program links come from dpkg-shlibdeps, run on the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a Qt platform plugin, which is loaded at run time and so
# is invisible to dpkg-shlibdeps; headless runs without one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-qpa-plugins)
include(CPack)
