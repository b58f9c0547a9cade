# cmake -DSOURCE_DIR=<repo>/src -P CheckLayering.cmake
# The libraries of src/ form layers; a file includes headers of its own library and of
# libraries in lower layers only, and nothing below ui/ includes Qt Widgets or shows a
# message box through the dialogs interface (the libraries hand back a Result; their
# callers in ui/, app/ and cli/ show or print it). Fails with every offending line.
set(layers
    platform 0 syncprotocol 0
    model 1
    storage 2
    calendar 3
    view 4 exchange 4 sync 4 reminders 4
    wallpaper 5 syncd 5 subscriptions 5 caldav 5
    ui 6
    app 7 cli 7)
set(widgets_from 6)

list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET layers ${i} library)
    list(GET layers ${j} layer)
    set(layer_${library} ${layer})
endforeach()

set(problems)
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" library "${file}")
    if(NOT DEFINED layer_${library})
        list(APPEND problems "${file}: the folder src/${library} has no layer in cmake/CheckLayering.cmake")
        continue()
    endif()
    if(layer_${library} LESS widgets_from AND NOT file MATCHES "^platform/UserDialogs\\.(h|cpp)$")
        file(STRINGS "${SOURCE_DIR}/${file}" dialogs REGEX "UserDialogs|HeadlessDialogs")
        foreach(line IN LISTS dialogs)
            list(APPEND problems "${file}: ${library} shows no dialogs, it returns a Result: ${line}")
        endforeach()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
            set(used "${CMAKE_MATCH_1}")
            if(DEFINED layer_${used} AND NOT used STREQUAL library AND
               NOT layer_${used} LESS layer_${library})
                list(APPEND problems "${file}: ${library} (layer ${layer_${library}}) includes ${used} (layer ${layer_${used}}): ${line}")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<(QtWidgets/|QtPrintSupport/|Q[A-Za-z]*Widget|QApplication|QDialog|QMessageBox)")
            if(layer_${library} LESS widgets_from)
                list(APPEND problems "${file}: ${library} has no widgets: ${line}")
            endif()
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Layering broken:\n${text}")
endif()
list(LENGTH files checked)
message(STATUS "Layering kept in ${checked} files")
