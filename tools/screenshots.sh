#!/usr/bin/env bash
# Pictures of what a user sees: builds the calendar, prepares the sample calendar of
# "tirsanel-cli demo" in a private data folder and saves the windows as PNG files, every
# settings page, an alarm message and the egg timer counting among them, and beside them
# the printed page upright and across (needs pdftoppm from poppler-utils) and a composed
# desktop wallpaper.
#   tools/screenshots.sh [--erster-start] [OUTPUT_FOLDER]     (default: screenshots/)
# --erster-start: an empty data folder, as a new user sees the calendar the first time.
# TIRSANEL_BUILD_DIR chooses the build folder; QT_SCALE_FACTOR=2 gives the pictures at 200 %,
# TIRSANEL_SCREENSHOT_TEXT_SCALE=1.5 with the desktop's large text.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TIRSANEL_BUILD_DIR:-$ROOT/build}"
ERSTER_START=0
if [[ "${1:-}" == "--erster-start" ]]; then
    ERSTER_START=1
    shift
fi
OUT="$(realpath -m "${1:-$ROOT/screenshots}")"
# A configured build folder only needs the two programs; otherwise set everything up.
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    "$ROOT/scripts/setup.sh" >/dev/null
fi
cmake --build "$BUILD_DIR" --target tirsanel-screenshots tirsanel-cli tirsanel-syncd tirsanel_data >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"; [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
export XDG_DATA_HOME="$WORK/share" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if ((ERSTER_START == 0)); then
    "$BUILD_DIR/bin/tirsanel-cli" demo "$XDG_DATA_HOME/Tirsanel6" >/dev/null
    # Two subscribed calendars around today, read from local files as a subscription of a
    # web address would be after its fetch.
    tag() { date -d "$1 day" +%Y%m%d; }
    ics() {
        printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bilder//DE\r\n'
        while (($# >= 3)); do
            printf 'BEGIN:VEVENT\r\nUID:%s@bilder\r\nDTSTART%s\r\nSUMMARY:%s\r\nEND:VEVENT\r\n' "$1" "$2" "$3"
            shift 3
        done
        printf 'END:VCALENDAR\r\n'
    }
    ics f1 ";VALUE=DATE:$(tag +2)" "Letzter Schultag vor den Ferien" \
        f2 ";VALUE=DATE:$(tag +9)" "Zeugnisausgabe" >"$WORK/schule.ics"
    ics a1 ":$(tag +1)T063000" "Restmüll" a2 ":$(tag +4)T063000" "Gelber Sack" \
        a3 ":$(tag +8)T063000" "Biotonne" a4 ":$(tag +0)T070000" "Papiertonne" >"$WORK/abfuhr.ics"
    "$BUILD_DIR/bin/tirsanel-cli" --data "$XDG_DATA_HOME/Tirsanel6" subscribe "$WORK/schule.ics" \
        --name "Schule" --color 2E7D32 >/dev/null
    "$BUILD_DIR/bin/tirsanel-cli" --data "$XDG_DATA_HOME/Tirsanel6" subscribe "$WORK/abfuhr.ics" \
        --name "Abfuhrkalender" --color B25E00 >/dev/null
fi

if [[ -z "${DISPLAY:-}" ]]; then
    # A free display number, so that several runs at once do not draw on each other's screen.
    # At 200 % the windows need a screen twice as large, or they are clamped and look cut.
    SCREEN=1600x1000
    [[ "${QT_SCALE_FACTOR:-1}" == 2 ]] && SCREEN=3200x2000
    Xvfb -displayfd 3 -screen 0 "${SCREEN}x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [[ -s "$WORK/display" ]] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$WORK/display")"
fi
# A sync service of its own on a loopback port, with the sample calendar as its first
# device, so that the sync panel can be shown after a completed run.
if ((ERSTER_START == 0)); then
    SYNCD="$BUILD_DIR/bin/tirsanel-syncd"
    SYNC_DB="$WORK/sync.sqlite"
    SYNC_KEY="$("$SYNCD" --db "$SYNC_DB" account create)"
    printf '%s\n' 'Bild-Passwort-1' | "$SYNCD" --db "$SYNC_DB" user add "$SYNC_KEY" anna >/dev/null
    "$SYNCD" --db "$SYNC_DB" --listen 127.0.0.1 --port 0 2>"$WORK/syncd.log" &
    SYNCD_PID=$!
    trap 'kill "$SYNCD_PID" 2>/dev/null || true; rm -rf "$WORK"; [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
    SYNC_PORT=""
    for _ in $(seq 200); do
        SYNC_PORT="$(sed -n 's|.*Bereit: http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/syncd.log" | head -n1)"
        [[ -n "$SYNC_PORT" ]] && break
        sleep 0.1
    done
    if [[ -n "$SYNC_PORT" ]]; then
        printf '%s\n%s\n' 'Bild-Passwort-1' 'Bild-Daten-1' |
            "$BUILD_DIR/bin/tirsanel-cli" --data "$XDG_DATA_HOME/Tirsanel6" sync-setup \
                --server "127.0.0.1:$SYNC_PORT" --key "$SYNC_KEY" --user anna --no-ssl >/dev/null
        export TIRSANEL_SCREENSHOT_SYNC=1
    else
        echo "tirsanel-syncd meldet sich nicht; das Bild nach der Synchronisation fehlt." >&2
    fi
fi

# A Radicale of its own with one calendar, so that the CalDAV page shows an account.
if ((ERSTER_START == 0)) && command -v radicale >/dev/null; then
    printf 'anna:Bild-Passwort-1\n' >"$WORK/radicale-users"
    radicale --config "" --storage-filesystem-folder "$WORK/radicale" --server-hosts 127.0.0.1:0 \
        --auth-type htpasswd --auth-htpasswd-filename "$WORK/radicale-users" --auth-htpasswd-encryption plain \
        --logging-level info 2>"$WORK/radicale.log" &
    RADICALE_PID=$!
    trap 'kill "$RADICALE_PID" "${SYNCD_PID:-}" 2>/dev/null || true; rm -rf "$WORK"; [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
    CALDAV_PORT=""
    for _ in $(seq 200); do
        CALDAV_PORT="$(sed -n "s|.*Listening on '\[127\.0\.0\.1\]:\([0-9]*\)'.*|\1|p" "$WORK/radicale.log" | head -n1)"
        [[ -n "$CALDAV_PORT" ]] && grep -q "ready" "$WORK/radicale.log" && break
        sleep 0.1
    done
    if [[ -n "$CALDAV_PORT" ]] &&
        /usr/bin/python3 "$ROOT/tests/caldav/caldav_peer.py" "http://127.0.0.1:$CALDAV_PORT/" anna Bild-Passwort-1 \
            mkcal familie Familie >/dev/null; then
        printf '%s\n' 'Bild-Passwort-1' |
            "$BUILD_DIR/bin/tirsanel-cli" --data "$XDG_DATA_HOME/Tirsanel6" caldav-setup \
                --url "http://127.0.0.1:$CALDAV_PORT/" --user anna --calendar Familie --no-ssl >/dev/null 2>&1 &&
            "$BUILD_DIR/bin/tirsanel-cli" --data "$XDG_DATA_HOME/Tirsanel6" caldav-sync >/dev/null || true
    else
        echo "radicale meldet sich nicht; die CalDAV-Seite zeigt kein Konto." >&2
    fi
fi

export QT_QPA_PLATFORM=xcb
"$BUILD_DIR/bin/tirsanel-screenshots" "$OUT"
