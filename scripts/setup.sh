#!/usr/bin/env bash
# Installs what is missing (Debian 12), configures and builds. Safe to run again:
# packages already present are skipped and the build is incremental.
#
#   scripts/setup.sh [TARGET...]    default: tirsanel_programs (the programs and the
#                                   shipped files); "all" builds everything
#
# Environment: TIRSANEL_BUILD_DIR, TIRSANEL_CMAKE_ARGS (extra arguments of the first
# configure), TIRSANEL_SETUP_NO_BUILD=1 (install and configure only),
# TIRSANEL_SETUP_NO_CONFIGURE=1 (install only).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
    build-essential cmake ninja-build pkg-config git lld clang-14 libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev qt6-translations-l10n
    libgl-dev libxkbcommon-dev libxcb1-dev
    libssl-dev libjpeg-dev libzip-dev libsimdjson-dev qtkeychain-qt6-dev libical-dev python3-icalendar python3-recurring-ical-events poppler-utils
    libgtest-dev libbenchmark-dev
    qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite libqt6sql6-psql postgresql openssl
    xvfb xauth fonts-dejavu-core tzdata
    dbus-bin dbus-daemon libglib2.0-bin dconf-gsettings-backend gsettings-desktop-schemas
    appstream desktop-file-utils lintian dpkg-dev fakeroot man-db groff-base bash-completion
    at-spi2-core python3-pyatspi xdotool
    radicale xandikos python3-caldav
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then
        SUDO="sudo"
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ "${TIRSANEL_SETUP_NO_CONFIGURE:-0}" != 1 && ! -f "$BUILD_DIR/build.ninja" ]]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TIRSANEL_CMAKE_ARGS:-}
fi
if [[ "${TIRSANEL_SETUP_NO_BUILD:-0}" != 1 ]]; then
    targets=("$@")
    ((${#targets[@]})) || targets=(tirsanel_programs)
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
fi
