#!/usr/bin/env bash
# Kills writers of one data folder with SIGKILL at random moments and checks after
# every kill that the store is still complete and readable, and at the end that every
# entry a writer reported as stored is there. A second writer runs beside the killed
# one each round, so kills also land while the other holds the folder's lock.
#
#   tools/killtest.sh [KILLS]        (default 760; needs build/bin/tirsanel-cli)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="${TIRSANEL_CLI:-$ROOT/build/bin/tirsanel-cli}"
KILLS="${1:-760}"
[[ -x "$CLI" ]] || { echo "tirsanel-cli fehlt: $CLI (erst bauen)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
DATA="$WORK/daten"
mkdir -p "$DATA"
cli() { "$CLI" --data "$DATA" --country - "$@"; }

confirmed="$WORK/bestaetigt.txt"
: > "$confirmed"
landed=0
for ((i = 1; i <= KILLS; i++)); do
    cli add 24.12.2026 "Opfer $i" > "$WORK/opfer.out" 2>/dev/null &
    victim=$!
    cli add 25.12.2026 "Nachbar $i" > "$WORK/nachbar.out" 2>/dev/null &
    neighbour=$!
    # 0 to 59 ms: from process start-up through reading, merging and writing.
    sleep "$(printf '0.%03d' $((RANDOM % 60)))"
    if kill -0 "$victim" 2>/dev/null; then
        kill -KILL "$victim" 2>/dev/null && landed=$((landed + 1)) || true
    fi
    wait "$victim" 2>/dev/null || true
    if ! wait "$neighbour"; then
        echo "Runde $i: der Nachbar-Schreiber ist gescheitert" >&2
        exit 1
    fi
    cat "$WORK/opfer.out" "$WORK/nachbar.out" >> "$confirmed"
    if ! cli check > "$WORK/check.out" 2>&1; then
        echo "Runde $i: Termindatei nicht in Ordnung:" >&2
        cat "$WORK/check.out" >&2
        exit 1
    fi
done

cli days --from 24.12.2026 --days 2 > "$WORK/tage.json"
missing=0
while read -r uid; do
    [[ -z "$uid" ]] && continue
    grep -q "\"$uid\"" "$WORK/tage.json" || { echo "verloren: $uid" >&2; missing=$((missing + 1)); }
done < "$confirmed"
stored=$(grep -o '"TUID":"[^"]*"' "$DATA/termine.dat" | wc -l)
leftovers=$(find "$DATA" -maxdepth 1 -name 'termine.dat.*' | wc -l)
echo "Runden: $KILLS, Kills mitten im Lauf: $landed, bestätigte Einträge: $(grep -c . "$confirmed"), gespeichert: $stored, verloren: $missing, liegengebliebene Temporärdateien: $leftovers"
[[ $missing -eq 0 ]]
