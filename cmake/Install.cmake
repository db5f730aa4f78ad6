# What `cmake --install` puts where, and the Debian package (cpack -G DEB) of the packaged build.
#
# Portable (default): the program in lib/hopscoot/ beside its settings file, a link in bin/, the
# desktop entry naming the program by its full path.
# Packaged (HOPSCOOT_PACKAGED): the program in bin/, its settings in ~/.config/hopscoot, the
# desktop entry naming it "hopscoot", AppStream metadata, the man page, copyright and changelog.
# Both: the icons in the hicolor theme.

set(HOPSCOOT_RES ${PROJECT_SOURCE_DIR}/res)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${HOPSCOOT_RES}/icons/hopscoot-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME hopscoot.png)
endforeach()
install(FILES ${HOPSCOOT_RES}/icons/hopscoot.svg DESTINATION share/icons/hicolor/scalable/apps)

if(NOT HOPSCOOT_PACKAGED)
  install(TARGETS hopscoot RUNTIME DESTINATION lib/hopscoot)
  install(CODE [[
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${root}/bin")
    file(CREATE_LINK "../lib/hopscoot/hopscoot" "${root}/bin/hopscoot" SYMBOLIC)
    message(STATUS "Linking: ${root}/bin/hopscoot")
  ]])
  # The entry names the program by the path it is installed at (--prefix may change it).
  install(CODE "set(HOPSCOOT_RES \"${HOPSCOOT_RES}\")")
  install(CODE [[
    set(HOPSCOOT_DESKTOP_EXEC "\"${CMAKE_INSTALL_PREFIX}/lib/hopscoot/hopscoot\"")
    set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/hopscoot.desktop")
    configure_file("${HOPSCOOT_RES}/hopscoot.desktop.in" "${entry}" @ONLY)
    message(STATUS "Installing: ${entry}")
  ]])
  return()
endif()

include(GNUInstallDirs)
install(TARGETS hopscoot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version notes are of no use in a package (as Debian's own strip step drops them).
install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hopscoot\")")
set(HOPSCOOT_DESKTOP_EXEC hopscoot)
configure_file(${HOPSCOOT_RES}/hopscoot.desktop.in ${PROJECT_BINARY_DIR}/hopscoot.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/hopscoot.desktop DESTINATION share/applications)
install(FILES ${HOPSCOOT_RES}/org.example.Hopscoot.metainfo.xml DESTINATION share/metainfo)
install(FILES ${HOPSCOOT_RES}/deb/copyright DESTINATION share/doc/hopscoot)

# Compressed as Debian wants them: gzip -9, no name or time stamp inside.
foreach(pair "hopscoot.1;hopscoot.1.gz" "deb/changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 packed)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${packed}
    COMMAND gzip -9nc ${HOPSCOOT_RES}/${source} > ${PROJECT_BINARY_DIR}/${packed}
    DEPENDS ${HOPSCOOT_RES}/${source} VERBATIM)
  list(APPEND HOPSCOOT_PACKED ${PROJECT_BINARY_DIR}/${packed})
endforeach()
add_custom_target(hopscoot_docs ALL DEPENDS ${HOPSCOOT_PACKED})
install(FILES ${PROJECT_BINARY_DIR}/hopscoot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION share/doc/hopscoot)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hopscoot)
set(CPACK_PACKAGE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "Hopscoot project <info@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small launcher bar for files and folders")
# The summary is the synopsis; CPack indents this text as the extended description.
set(CPACK_PACKAGE_DESCRIPTION "Hopscoot shows a small borderless bar with one button per registered
file or folder, each showing the target's icon. A click opens the target as a
double click in the file manager would. Files and folders are registered
through pickers or by dropping them on the bar, reordered by dragging and
removed from its menu. It keeps an icon in the notification area and can start
at login.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: plugins and data the program loads at run time. Qt's SVG icon
# engine (for SVG icon themes) is in libqt6svg6 on Debian 12 and in qt6-svg-plugins on Debian 13:
# the package that holds it here is named.
set(svg_engine "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/iconengines/libqsvgicon.so")
execute_process(COMMAND dpkg-query -S "${svg_engine}" OUTPUT_VARIABLE svg_package ERROR_QUIET)
string(REGEX REPLACE "[:,].*" "" svg_package "${svg_package}")
if(NOT svg_package)
  set(svg_package libqt6svg6)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-wayland, ${svg_package}, fonts-ipafont-gothic, adwaita-icon-theme, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
