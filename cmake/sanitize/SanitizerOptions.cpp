// Default options of the sanitizers, read by their runtime before main().

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    // Stack-use-after-return finds dangling references to locals of returned frames.
    return "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:"
           "detect_leaks=1:abort_on_error=0:suppressions=" TIRSANEL_ASAN_SUPPRESSIONS;
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" TIRSANEL_UBSAN_SUPPRESSIONS;
}

// Allocations that libraries outside this project keep until the process ends.
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    // libdbus caches its connection data for the process's lifetime (the keyring
    // client and the wallpaper's D-Bus calls reach it).
    return "leak:libdbus-1.so\n"
           // Fontconfig does not free its configuration at exit.
           "leak:libfontconfig.so\n"
           // OpenSSL's per-thread state of the service's worker threads that are still
           // parked when the process ends (libcrypto has no frame pointers, so the
           // report never reaches our code anyway).
           "leak:libcrypto.so\n";
}

} // extern "C"
