# `make package`: a Debian package of the installed files, built by CPack into
# the build folder (orvane_<version>_<arch>.deb). The version is the
# project's; the library dependencies are computed by dpkg-shlibdeps from the
# program's linked libraries; the rest is named here because no linker sees it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_CONTACT "The Orvane developers <maintainers@orvane.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dev servers, Claude usage and git at a glance")
set(CPACK_PACKAGE_DESCRIPTION
  "A compact black island at the top centre of the screen with glanceable\n"
  "figures: running dev servers, Claude Code usage, git totals. When the\n"
  "pointer rests on it, it grows into a panel with tabs for the dev servers\n"
  "on local ports, package.json scripts, network addresses and a speed test,\n"
  "Claude Code usage, git repositories with their CI status, SSH hosts and a\n"
  "focus timer.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvane.dev/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools the program runs (listening ports, process statistics and
# signals, routes, repositories), the icon font it loads by path, and the QML
# modules its views and the ones they pull in import at run time (Qt Quick
# with its QtQml imports, Controls with its Fusion style and Templates, the
# folder chooser of Dialogs with Layouts and the folder list model).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "lsof, procps, iproute2, git, fonts-material-design-icons-iconfont, "
  "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, "
  "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls, "
  "qml6-module-qtquick-templates, qml6-module-qtquick-layouts, "
  "qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DEPENDS ${CPACK_DEBIAN_PACKAGE_DEPENDS})
# Opening addresses and folders goes through the desktop's handlers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

# The copyright, the changelog and the manual page every Debian package
# carries; the last two compressed as Debian wants them (no name or time
# stored, so the same text gives the same bytes).
set(doc ${CMAKE_INSTALL_DATADIR}/doc/orvane)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc})
string(TIMESTAMP ORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvane.1 ${CMAKE_BINARY_DIR}/packaging/orvane.1 COPYONLY)
set(gz)
foreach(f changelog orvane.1)
  set(src ${CMAKE_BINARY_DIR}/packaging/${f})
  add_custom_command(OUTPUT ${src}.gz COMMAND gzip -9nfk ${src} DEPENDS ${src})
  list(APPEND gz ${src}.gz)
endforeach()
add_custom_target(orvane_package_docs ALL DEPENDS ${gz})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc})
install(FILES ${CMAKE_BINARY_DIR}/packaging/orvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(CPack)
