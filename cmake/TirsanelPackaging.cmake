# Debian packages from the install components (cmake/TirsanelInstall.cmake):
#   tirsanel        the calendar and tirsanel-cli   (component "calendar")
#   tirsanel-syncd  the sync service                (component "syncd")
# Built with "cpack" in a build folder; tools/package.sh makes release packages with
# Debian's build flags. Dependencies on libraries come from dpkg-shlibdeps; what is
# loaded at run time (Qt plugins, helpers) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tirsanel)
set(CPACK_PACKAGE_VENDOR "Die Tirsanel-Entwickler")
set(CPACK_PACKAGE_CONTACT "${TIRSANEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${TIRSANEL_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tirsanel.de/")
# Packages install below /usr whatever prefix the build folder was configured with; the
# install rules see that prefix (the service's files go to /etc and /lib/systemd/system).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/" "/\\\\.git/")

set(CPACK_COMPONENTS_ALL calendar syncd)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIRSANEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_CALENDAR_PACKAGE_NAME tirsanel)
set(CPACK_DEBIAN_CALENDAR_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_CALENDAR_DESCRIPTION
    "Terminkalender mit Geburtstagen, Aufgaben und Feiertagen
Tirsanel zeigt den Kalender als eine lange Liste von Tagen, eine Zeile je Tag,
mit Kalenderwoche, Feiertagen, Mondphase, Tagesfarben und allen Terminen:
Termine mit und ohne Uhrzeit, mehrtägige Termine, Serientermine, Geburtstage
mit dem Alter, Aufgaben in Aufgabenlisten und Tagesnotizen. Dazu kommen
Wecker, Eieruhr, Jahresübersicht, Suche, Drucken, der Kalender im
Desktop-Hintergrund, Datensicherung und der Abgleich mehrerer Rechner über
tirsanel-syncd.
.
Das Paket enthält auch tirsanel-cli, den Kalender auf der Kommandozeile.
Die Bedienoberfläche ist deutsch.")
# Qt's German texts for stock buttons and dialogs; xdg-open for web links and folders.
set(CPACK_DEBIAN_CALENDAR_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
# The system keyring keeps the sync passwords; without one they are stored protected.
set(CPACK_DEBIAN_CALENDAR_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager, tirsanel-syncd")

set(CPACK_DEBIAN_SYNCD_PACKAGE_NAME tirsanel-syncd)
set(CPACK_DEBIAN_SYNCD_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SYNCD_DESCRIPTION
    "Synchronisationsdienst für den Tirsanel-Kalender
tirsanel-syncd ist der HTTP(S)-Dienst, mit dem die Tirsanel-Kalender eines
Kontos ihre Termine abgleichen. Er sieht die Texte der Termine nie lesbar:
sie kommen verschlüsselt an und werden so gespeichert. Die Daten liegen in
SQLite oder, für mehrere Dienstprozesse, in PostgreSQL; Konten und Benutzer
werden mit tirsanel-syncd selbst verwaltet.
.
Der Dienst wird nicht von selbst gestartet: systemctl enable --now
tirsanel-syncd schaltet ihn ein.")
# The database drivers are Qt plugins, which dpkg-shlibdeps does not see.
set(CPACK_DEBIAN_SYNCD_PACKAGE_DEPENDS "libqt6sql6-sqlite, init-system-helpers (>= 1.52)")
set(CPACK_DEBIAN_SYNCD_PACKAGE_SUGGESTS "libqt6sql6-psql, sqlite3")

# The service package's configuration file, maintainer scripts.
set(TIRSANEL_SYNCD_CONFIG /etc/tirsanel-syncd.conf)
set(control_out "${CMAKE_BINARY_DIR}/packaging/debian/syncd")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/syncd.conffiles" "${control_out}/conffiles" @ONLY)
foreach(script postinst prerm postrm)
    file(COPY_FILE "${PROJECT_SOURCE_DIR}/packaging/debian/syncd.${script}" "${control_out}/${script}")
    file(CHMOD "${control_out}/${script}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_SYNCD_PACKAGE_CONTROL_EXTRA
    "${control_out}/conffiles;${control_out}/postinst;${control_out}/prerm;${control_out}/postrm")
set(CPACK_DEBIAN_SYNCD_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
