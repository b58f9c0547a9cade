#!/usr/bin/env bash
# Release packages for Debian: configures a build folder of its own with Debian's build
# flags (hardening included) and the prefix /usr, builds what is installed, makes the
# two packages with CPack and checks them with lintian.
#   tools/package.sh [OUTPUT_FOLDER]      (default: packages/ in the build folder)
# TIRSANEL_PACKAGE_BUILD_DIR chooses the build folder (default: build-package/).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_PACKAGE_BUILD_DIR:-$ROOT/build-package}"
OUT="$(realpath -m "${1:-$BUILD_DIR/packages}")"

# What the build needs comes from scripts/setup.sh; it is not run here, since it builds
# the default build folder as well.
for tool in cmake ninja cpack dpkg-buildflags dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "Fehler: $tool fehlt; bitte zuerst scripts/setup.sh ausführen." >&2
        exit 1
    fi
done

# dpkg-buildflags gives the flags Debian builds its own packages with.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DTIRSANEL_BUILD_TESTS=OFF -DTIRSANEL_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"

mkdir -p "$OUT"
(cd "$BUILD_DIR" && cpack -B "$OUT")
rm -rf "$OUT/_CPack_Packages"

status=0
for deb in "$OUT"/*.deb; do
    echo "== $(basename "$deb")"
    dpkg-deb --field "$deb"
    dpkg-deb --contents "$deb" | awk '{print $6}'
    if command -v lintian >/dev/null; then
        lintian --fail-on error,warning "$deb" || status=1
    fi
done
exit $status
