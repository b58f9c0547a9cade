#pragma once

// The distribution build targets plain x86-64; the fast paths of the store's reader
// (string ends, hex digits) are chosen at run time by what the processor offers.
#if defined(__x86_64__) && defined(__GNUC__)
namespace tirsanel {

inline bool cpuHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

} // namespace tirsanel
#endif
