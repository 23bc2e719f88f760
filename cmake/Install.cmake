# The installed files and the Debian package (CPack's DEB generator, see scripts/package).
include(GNUInstallDirs)

# Placeholders under the reserved .example domain until the project has a public home: the
# AppStream id and home page (its screenshots are the docs' pictures there).
set(QP715_HOMEPAGE "https://qp715-manager.example" CACHE STRING "The project's home page")
set(QP715_APP_ID "example.qp715_manager.QP715Manager" CACHE STRING "The AppStream id")
# The day of the release of PROJECT_VERSION, for the metadata, the manual pages and the changelog.
set(QP715_RELEASE_DATE 2026-12-15)
set(QP715_MAINTAINER
    "The qp715-manager developers <maintainers@users.noreply.c-seed-40417c3a.example>")
option(QP715_DEB_PACKAGE "Install the files of the Debian package only (changelog, lintian)" OFF)

set(generated ${PROJECT_BINARY_DIR}/install)

install(TARGETS qp715-cli els62-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(QP715_BUILD_GUI)
    install(TARGETS qp715-manager RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The menu entry, its icon at every size drawn and the AppStream metadata. No autostart entry:
# the user guide says how to add one.
install(FILES resources/desktop/qp715-manager.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES resources/icons/icon-128-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME qp715-manager.png)
endforeach()
install(FILES resources/icons/icon-128.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME qp715-manager.svg)
configure_file(resources/metainfo/qp715-manager.metainfo.xml.in
               ${generated}/${QP715_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${QP715_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages, compressed without a time stamp so that every build makes the same file.
set(manual_pages)
foreach(program qp715-manager qp715-cli els62-sim)
    configure_file(docs/man/${program}.1.in ${generated}/${program}.1 @ONLY)
    add_custom_command(OUTPUT ${generated}/${program}.1.gz
                       COMMAND gzip -9nkf ${generated}/${program}.1
                       DEPENDS ${generated}/${program}.1
                       COMMENT "Compressing the manual page of ${program}")
    list(APPEND manual_pages ${generated}/${program}.1.gz)
endforeach()
add_custom_target(manual-pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES resources/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The documents that the programs' help texts and manual pages name, and the user guide with the
# pictures it shows (those it links, read from the guide), as they are in docs/: their links
# between each other hold there too. Not compressed, so that the guide shows its pictures.
install(FILES docs/user-guide.md docs/cli.md docs/simulator.md docs/stores.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS docs/user-guide.md)
file(READ docs/user-guide.md guide)
string(REGEX MATCHALL "\\(images/[A-Za-z0-9_.-]+\\.png\\)" pictures "${guide}")
list(REMOVE_DUPLICATES pictures)
list(TRANSFORM pictures REPLACE "^\\((.*)\\)$" "docs/\\1")
install(FILES ${pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/images)

# Where udev and pppd read them. The udev rule goes into udev's folder under the prefix
# (/usr/lib/udev/rules.d in the package); an administrator's copy in /etc/udev/rules.d overrides
# it. pppd reads its peers only from /etc, whatever the prefix.
if(UNIX)
    install(FILES resources/udev/70-qp715-manager.rules DESTINATION lib/udev/rules.d)
    install(FILES resources/ppp/qp715-manager DESTINATION /etc/ppp/peers)
    install(FILES resources/ppp/qp715-manager.chat DESTINATION /etc/chatscripts
            RENAME qp715-manager)
endif()

if(NOT QP715_DEB_PACKAGE)
    return()
endif()
# The programs name their documents by the prefix they are built for.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The package installs into /usr: configure it with -DCMAKE_INSTALL_PREFIX=/usr")
endif()

# Only in the package: its changelog, and the binaries stripped as Debian strips them (CPack's
# strip leaves the compiler's notes).
execute_process(COMMAND date -R -u -d "${QP715_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QP715_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(resources/debian/changelog.in ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
                   COMMAND gzip -9nkf ${generated}/changelog
                   DEPENDS ${generated}/changelog)
add_custom_target(debian-changelog ALL DEPENDS ${generated}/changelog.gz)
install(FILES ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A lintian warning that is accepted has a line there, with its reason in a comment above it.
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides)
    install(FILES resources/debian/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME qp715-manager)
endif()
install(CODE "
    foreach(program qp715-manager qp715-cli els62-sim)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qp715-manager)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QP715_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QP715_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "connection manager for the QP-715 USB LTE modem")
set(CPACK_PACKAGE_DESCRIPTION
    "A small window and a tray icon that find the QP-715 modem, show the\n"
    "operator, the signal, the kind of network and the state of the SIM, find a\n"
    "working APN for a new SIM by themselves, dial the data connection through\n"
    "pppd, show its speeds and totals, reconnect, and keep a traffic history.\n"
    "\n"
    "The package also holds qp715-cli, the same modem dialogue on the console,\n"
    "and els62-sim, a simulator of the modem's module for trying everything\n"
    "without the modem.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The libraries come from the binaries; the rest is what the programs use at run time: pppd
# for dialling (the window runs without it) and a Secret Service keyring for the APN password.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ppp, gnome-keyring | libkf5wallet-bin | keepassxc")
# The pppd files are conffiles: an administrator's edit survives an upgrade.
file(WRITE ${generated}/conffiles "/etc/ppp/peers/qp715-manager\n/etc/chatscripts/qp715-manager\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${generated}/conffiles ${PROJECT_SOURCE_DIR}/resources/debian/postinst
    ${PROJECT_SOURCE_DIR}/resources/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
