# Qt headers most files of a library include (TIRSANEL_PCH): CORE for every library,
# GUI and WIDGETS for those that link Qt Gui or Qt Widgets.
set(TIRSANEL_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
    <QtCore/QMap> <QtCore/QByteArray> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
    <QtCore/QFileInfo> <memory> <functional> <vector>)
set(TIRSANEL_PCH_GUI ${TIRSANEL_PCH_CORE} <QtGui/QImage> <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter>)
set(TIRSANEL_PCH_WIDGETS ${TIRSANEL_PCH_GUI} <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QComboBox> <QtWidgets/QCheckBox> <QtWidgets/QMenu>
    <QtWidgets/QDialog> <QtWidgets/QBoxLayout> <QtWidgets/QTabWidget>)

# TIRSANEL_UNITY compiles a library's files in batches of eight, one compiler run each:
# the sanitizer build of scripts/test.sh spends half the time otherwise. Names local to a
# file (unnamed namespace, static) then share a batch with the neighbours' and must differ.
option(TIRSANEL_UNITY "Compile each library's files in batches (unity build)" OFF)

# tirsanel_add_library(<name> DEPS <targets...> [PCH CORE|GUI|WIDGETS] [RECURSE])
# A layer library made of every source file in the calling folder (RECURSE: and in its
# subfolders).
function(tirsanel_add_library name)
    cmake_parse_arguments(ARG "RECURSE" "PCH" "DEPS" ${ARGN})
    if(NOT ARG_PCH)
        set(ARG_PCH CORE)
    endif()
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        if(TIRSANEL_PCH)
            target_precompile_headers(${name} PRIVATE ${TIRSANEL_PCH_${ARG_PCH}})
        endif()
        if(TIRSANEL_UNITY)
            set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/..)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
