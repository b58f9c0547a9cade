# tirsanel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per suite. Every test runs on the offscreen platform with a
# private runtime folder, so no display is needed and suites do not see each other.
function(tirsanel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS} tirsanel_testsupport)
    # Suites read the shipped files beside the program (designs, help, templates).
    add_dependencies(${name} tirsanel_data)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    set(runtime "${CMAKE_BINARY_DIR}/test-runtime/${name}")
    file(MAKE_DIRECTORY "${runtime}")
    file(CHMOD "${runtime}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime};TIRSANEL_PROGRAM_DIR=${TIRSANEL_DATA_OUT};TIRSANEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};LC_ALL=C.UTF-8;TZ=Europe/Berlin"
        TIMEOUT 300)
    # The folder of the suite (tests/<area>) as a label, for "ctest -L core" and the like.
    get_filename_component(area "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${area})
    if(area IN_LIST core_areas)
        set_property(TEST ${name} APPEND PROPERTY LABELS core)
    endif()
endfunction()
