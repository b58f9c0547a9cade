# Runs at install time (component "syncd"): puts the configuration and the systemd unit
# of tirsanel-syncd where the system looks for them, with the unit naming the installed
# program and configuration. GNUInstallDirs' rule for /usr is applied to the prefix in
# force now, which CPack and "cmake --install --prefix" may have changed.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
    set(etc "/etc")
    set(units "/lib/systemd/system")
else()
    set(etc "${prefix}/etc")
    set(units "${prefix}/lib/systemd/system")
endif()

file(READ "${TIRSANEL_SERVICE_UNIT}" unit)
string(REPLACE "/usr/bin/tirsanel-syncd" "${prefix}/${TIRSANEL_SERVICE_BINDIR}/tirsanel-syncd" unit "${unit}")
string(REPLACE "/usr/share/doc/" "${prefix}/${TIRSANEL_SERVICE_DATADIR}/doc/" unit "${unit}")
string(REPLACE "/etc/tirsanel-syncd.conf" "${etc}/tirsanel-syncd.conf" unit "${unit}")
# Installations may run at the same time (CPack beside "cmake --install"), each with its
# own prefix, so each writes its unit into a folder of its own.
string(RANDOM LENGTH 16 run)
set(out "${TIRSANEL_SERVICE_OUT}/${run}")
file(WRITE "${out}/tirsanel-syncd.service" "${unit}")
file(INSTALL DESTINATION "${units}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${out}/tirsanel-syncd.service")
file(REMOVE_RECURSE "${out}")
file(INSTALL DESTINATION "${etc}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${TIRSANEL_SERVICE_CONFIG}")
