// A suite started by hand, without ctest, would measure and print its texts with the
// fonts the machine happens to have. Before anything can ask fontconfig, point it at the
// fonts shipped for the suites, as ctest does; a configuration given from outside stays.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kSchriftenGesetzt = [] {
    return setenv("FONTCONFIG_FILE", TIRSANEL_TEST_FONTCONFIG, 0) == 0;
}();

} // namespace
