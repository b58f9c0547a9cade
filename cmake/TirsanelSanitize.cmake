# -DTIRSANEL_SANITIZE=ON: everything built with AddressSanitizer and
# UndefinedBehaviorSanitizer, for the second build folder of scripts/test.sh.
# Undefined behaviour ends the program at the first finding instead of printing and
# carrying on, so a finding fails its test like a crash does.
#
# Every program (suites, the command-line tools, the helpers the suites start) links
# SanitizerOptions.cpp, which carries the sanitizers' default options and the known
# reports from outside this project; ctest, a suite started by hand and a child process
# all run with the same settings, without environment variables.
option(TIRSANEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TIRSANEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_library(tirsanel_sanitize_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitize/SanitizerOptions.cpp)
    target_compile_definitions(tirsanel_sanitize_options PRIVATE
        TIRSANEL_UBSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/sanitize/ubsan.supp"
        TIRSANEL_ASAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/sanitize/asan.supp")
    # Static libraries take the object into their archive as well, but the linker pulls
    # an archive member only for an undefined symbol, so every program holds it once.
    link_libraries(tirsanel_sanitize_options)
endif()
