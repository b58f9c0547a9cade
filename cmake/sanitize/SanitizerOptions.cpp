// Default options of the sanitizers, read by their runtime before main().

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    // Stack-use-after-return finds dangling references to locals of returned frames.
    return "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:"
           "detect_leaks=1:abort_on_error=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" TIRSANEL_UBSAN_SUPPRESSIONS;
}

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "";
}

} // extern "C"
