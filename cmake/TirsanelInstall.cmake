# Installation in the places a Linux distribution expects (FHS, XDG):
#   bin/                          tirsanel, tirsanel-cli, tirsanel-syncd
#   share/tirsanel/               the shipped files (the program folder of an installation)
#   share/applications, share/icons/hicolor, share/metainfo, share/mime/packages
#   share/man/man1, share/man/man8, share/bash-completion/completions
#   share/doc/tirsanel, share/doc/tirsanel-syncd
#   /etc and /lib/systemd/system  the service's configuration and unit (see below)
# Two components: "calendar" (the calendar and its command line) and "syncd" (the service).
include(GNUInstallDirs)

set(TIRSANEL_APP_ID de.tirsanel.Tirsanel)
set(TIRSANEL_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/tirsanel")
set(TIRSANEL_PACKAGE_MAINTAINER "Die Tirsanel-Entwickler <entwickler@tirsanel.de>"
    CACHE STRING "Maintainer named in the packages")

set(desktop_src "${PROJECT_SOURCE_DIR}/data/desktop")
set(packaging_src "${PROJECT_SOURCE_DIR}/packaging")
set(packaging_out "${CMAKE_BINARY_DIR}/packaging")

# The installed program finds its shipped files relative to its own folder, so the whole
# tree can move (DESTDIR, another prefix) without a rebuild.
file(RELATIVE_PATH data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/tirsanel")
set_property(SOURCE "${PROJECT_SOURCE_DIR}/src/platform/SystemPaths.cpp"
    DIRECTORY "${PROJECT_SOURCE_DIR}/src/platform"
    APPEND PROPERTY COMPILE_DEFINITIONS "TIRSANEL_INSTALLED_DATA_FROM_BIN=\"${data_from_bin}\"")

# Programs.
install(TARGETS tirsanel tirsanel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT calendar)
install(TARGETS tirsanel-syncd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT syncd)

# Shipped files, as data/ lays them out beside the program in the build tree.
get_property(shipped GLOBAL PROPERTY TIRSANEL_SHIPPED_FILES)
foreach(f IN LISTS shipped)
    get_filename_component(sub "${f}" DIRECTORY)
    install(FILES "${TIRSANEL_DATA_OUT}/${f}" DESTINATION "${TIRSANEL_INSTALL_DATADIR}/${sub}" COMPONENT calendar)
endforeach()

# Menu entry, file type of the exchange file, metainfo for software centres.
install(FILES "${desktop_src}/${TIRSANEL_APP_ID}.desktop"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT calendar)
install(FILES "${desktop_src}/${TIRSANEL_APP_ID}.mime.xml"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${TIRSANEL_APP_ID}.xml COMPONENT calendar)
configure_file("${desktop_src}/${TIRSANEL_APP_ID}.metainfo.xml"
    "${packaging_out}/${TIRSANEL_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${packaging_out}/${TIRSANEL_APP_ID}.metainfo.xml"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT calendar)

# The icon: the SVG itself, and PNG sizes rendered from it at build time.
set(TIRSANEL_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(tirsanel_icongen "${PROJECT_SOURCE_DIR}/tools/icongen/main.cpp")
target_link_libraries(tirsanel_icongen PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(tirsanel_icongen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
set(icons_out "${packaging_out}/icons")
set(icon_pngs)
foreach(size IN LISTS TIRSANEL_ICON_SIZES)
    list(APPEND icon_pngs "${icons_out}/${size}x${size}/apps/${TIRSANEL_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
    COMMAND tirsanel_icongen "${desktop_src}/${TIRSANEL_APP_ID}.svg" "${icons_out}" ${TIRSANEL_ICON_SIZES}
    DEPENDS tirsanel_icongen "${desktop_src}/${TIRSANEL_APP_ID}.svg"
    COMMENT "Program icon in PNG sizes"
    VERBATIM)
add_custom_target(tirsanel_icons ALL DEPENDS ${icon_pngs})
install(FILES "${desktop_src}/${TIRSANEL_APP_ID}.svg"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT calendar)
install(DIRECTORY "${icons_out}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT calendar)

# Manual pages and package changelogs are installed compressed, as man and dpkg expect.
find_program(TIRSANEL_GZIP gzip REQUIRED)
set(TIRSANEL_COMPRESSED)
function(tirsanel_compressed source target)
    configure_file("${source}" "${target}" @ONLY)
    add_custom_command(OUTPUT "${target}.gz"
        COMMAND "${TIRSANEL_GZIP}" -9 -n -k -f "${target}"
        DEPENDS "${target}"
        VERBATIM)
    set(TIRSANEL_COMPRESSED ${TIRSANEL_COMPRESSED} "${target}.gz" PARENT_SCOPE)
endfunction()

tirsanel_compressed("${PROJECT_SOURCE_DIR}/docs/man/tirsanel.1" "${packaging_out}/man/tirsanel.1")
tirsanel_compressed("${PROJECT_SOURCE_DIR}/docs/man/tirsanel-cli.1" "${packaging_out}/man/tirsanel-cli.1")
tirsanel_compressed("${PROJECT_SOURCE_DIR}/docs/man/tirsanel-syncd.8" "${packaging_out}/man/tirsanel-syncd.8")
install(FILES "${packaging_out}/man/tirsanel.1.gz" "${packaging_out}/man/tirsanel-cli.1.gz"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT calendar)
install(FILES "${packaging_out}/man/tirsanel-syncd.8.gz"
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT syncd)

# Documentation, one folder per package.
set(TIRSANEL_DEB_VERSION ${TIRSANEL_VERSION})
foreach(component calendar syncd)
    if(component STREQUAL "calendar")
        set(TIRSANEL_DEB_PACKAGE tirsanel)
    else()
        set(TIRSANEL_DEB_PACKAGE tirsanel-syncd)
    endif()
    set(doc "${packaging_out}/doc/${TIRSANEL_DEB_PACKAGE}")
    tirsanel_compressed("${packaging_src}/debian/changelog.in" "${doc}/changelog")
    configure_file("${packaging_src}/debian/copyright" "${doc}/copyright" @ONLY)
    install(FILES "${doc}/changelog.gz" "${doc}/copyright"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TIRSANEL_DEB_PACKAGE} COMPONENT ${component})
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/README.md"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tirsanel COMPONENT calendar)
install(FILES "${PROJECT_SOURCE_DIR}/docs/syncd-admin.md"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tirsanel-syncd COMPONENT syncd)
add_custom_target(tirsanel_compressed_docs ALL DEPENDS ${TIRSANEL_COMPRESSED})

# Bash completion, loaded on demand by bash-completion.
install(FILES "${packaging_src}/completion/tirsanel-cli"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT calendar)
install(FILES "${packaging_src}/completion/tirsanel-syncd"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT syncd)

# The service's configuration and systemd unit belong to the system rather than to the
# prefix: with the prefix /usr (a distribution package) they go to /etc and
# /lib/systemd/system, with any other prefix below it. This is decided when installing,
# since the prefix may change then (cmake --install --prefix, CPack).
install(CODE "set(TIRSANEL_SERVICE_UNIT \"${packaging_src}/syncd/tirsanel-syncd.service\")
set(TIRSANEL_SERVICE_CONFIG \"${packaging_src}/syncd/tirsanel-syncd.conf\")
set(TIRSANEL_SERVICE_OUT \"${packaging_out}/syncd\")
set(TIRSANEL_SERVICE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(TIRSANEL_SERVICE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT syncd)
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/TirsanelInstallService.cmake" COMPONENT syncd)
