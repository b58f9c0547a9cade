# tirsanel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per suite. Every test runs on the offscreen platform with a
# private runtime folder, home and font configuration, and without the session's
# display, bus or desktop variables, so no display is needed, suites do not see each
# other and nothing reaches the desktop of the person who runs them.
set(TIRSANEL_TEST_FONTS "${CMAKE_CURRENT_LIST_DIR}/../tests/fonts")
configure_file("${CMAKE_CURRENT_LIST_DIR}/../tests/fonts/fonts.conf.in" "${CMAKE_BINARY_DIR}/test-fonts/fonts.conf"
               @ONLY)
# Variables of a desktop session that would lead a suite to the real desktop.
set(TIRSANEL_TEST_UNSET
    DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE
    DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID XDG_CONFIG_DIRS XDG_DATA_DIRS
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
    SESSION_MANAGER GTK_MODULES)

function(tirsanel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS} tirsanel_testsupport tirsanel_testfonts)
    # Suites read the shipped files beside the program (designs, help, templates).
    add_dependencies(${name} tirsanel_data)
    add_dependencies(tirsanel_suites ${name})
    set_property(GLOBAL APPEND PROPERTY TIRSANEL_SUITES ${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    set(runtime "${CMAKE_BINARY_DIR}/test-runtime/${name}")
    file(MAKE_DIRECTORY "${runtime}/home")
    file(CHMOD "${runtime}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(unset)
    foreach(variable IN LISTS TIRSANEL_TEST_UNSET)
        list(APPEND unset "${variable}=unset:")
    endforeach()
    # The X server of scripts/test.sh (Xvfb) reaches only the suites that ask for it by
    # TIRSANEL_TEST_DISPLAY.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime};HOME=${runtime}/home;XDG_CONFIG_HOME=${runtime}/home/.config;XDG_DATA_HOME=${runtime}/home/.local/share;XDG_CACHE_HOME=${runtime}/home/.cache;FONTCONFIG_FILE=${CMAKE_BINARY_DIR}/test-fonts/fonts.conf;TIRSANEL_PROGRAM_DIR=${TIRSANEL_DATA_OUT};TIRSANEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};LC_ALL=C.UTF-8;TZ=Europe/Berlin"
        ENVIRONMENT_MODIFICATION "${unset}"
        TIMEOUT 300)
    # The folder of the suite (tests/<area>) as a label, for "ctest -L calendar" and the like.
    get_filename_component(area "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${area})
endfunction()

# Qt headers of nearly every suite, precompiled once per folder (TIRSANEL_PCH); GUI for
# folders whose library links Qt Gui, WIDGETS for those with widgets.
set(TIRSANEL_TEST_PCH_CORE <QtTest/QTest> <QtTest/QSignalSpy> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>
    <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QSet> <QtCore/QByteArray> <QtCore/QDate>
    <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QTemporaryDir> <QtCore/QProcess>
    <QtCore/QRegularExpression> <QtCore/QTextStream> <memory> <functional> <vector>)
set(TIRSANEL_TEST_PCH_GUI ${TIRSANEL_TEST_PCH_CORE} <QtGui/QImage> <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter>)
set(TIRSANEL_TEST_PCH_WIDGETS ${TIRSANEL_TEST_PCH_GUI} <QtWidgets/QApplication> <QtWidgets/QWidget>
    <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QComboBox> <QtWidgets/QCheckBox>
    <QtWidgets/QMenu> <QtWidgets/QListWidget> <QtWidgets/QTabWidget> <QtWidgets/QDialog>)

# tirsanel_add_suites(LIBS <targets...> [SOURCES <shared files...>] [PCH CORE|GUI|WIDGETS]
#                     [SUITES <variable>])
# Every Test<Name>.cpp of the calling folder tests/<area> is one suite test_<area>_<name>,
# linked with LIBS (the library the folder tests); a new file is found at the next build.
# The suites of a folder share one precompiled header. SUITES receives their names.
function(tirsanel_add_suites)
    cmake_parse_arguments(ARG "" "PCH;SUITES" "LIBS;SOURCES" ${ARGN})
    if(NOT ARG_PCH)
        set(ARG_PCH CORE)
    endif()
    get_filename_component(area "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    file(GLOB suites CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Test*.cpp")
    set(first)
    set(names)
    foreach(src IN LISTS suites)
        get_filename_component(base ${src} NAME_WE)
        string(SUBSTRING ${base} 4 -1 stem)
        string(TOLOWER ${stem} stem)
        set(suite test_${area}_${stem})
        tirsanel_add_test(${suite} SOURCES ${src} ${ARG_SOURCES} LIBS ${ARG_LIBS})
        list(APPEND names ${suite})
        if(TIRSANEL_PCH)
            if(first)
                target_precompile_headers(${suite} REUSE_FROM ${first})
            else()
                set(first ${suite})
                target_precompile_headers(${suite} PRIVATE ${TIRSANEL_TEST_PCH_${ARG_PCH}})
            endif()
        endif()
    endforeach()
    if(ARG_SUITES)
        set(${ARG_SUITES} ${names} PARENT_SCOPE)
    endif()
endfunction()

# tirsanel_label_suites(<suite>... LABEL <label>)
# A label beside the folder's, for the suites of one kind across folders: "ctest -L kill"
# runs the crash rounds, "-L packaging" the packages, "-L desktop" the real program on
# the X server.
function(tirsanel_label_suites)
    cmake_parse_arguments(ARG "" "LABEL" "" ${ARGN})
    foreach(suite IN LISTS ARG_UNPARSED_ARGUMENTS)
        set_property(TEST ${suite} APPEND PROPERTY LABELS ${ARG_LABEL})
    endforeach()
endfunction()
