#!/usr/bin/env bash
# Kills backups, take-overs and migrations of tirsanel-cli with SIGKILL at random
# moments and checks after each kill, once the next program has worked on the folder
# ("tirsanel-cli check", which settles what a killed program left), that
# - the data folder is wholly old or wholly new (take-over: termine.dat, Todo.txt and
#   settings41.ini all of the one or all of the other; migration: the store, the side
#   files, the day notes and the note of the migration all before or all after), and
#   the backup archive is the old archive or a complete new one;
# - no leftovers remain: no "*.teil" beside the backups, no staging folder, no
#   unpacking folder in the data folder, no "TirsanelTmp*" in the temporary folder.
# A second, undisturbed run then completes every killed operation, so the folder is
# usable afterwards.
#
#   tools/faulttest.sh [RUNS_PER_KIND]    (default 100; needs build/bin/tirsanel-cli)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="${TIRSANEL_CLI:-$ROOT/build/bin/tirsanel-cli}"
RUNS="${1:-100}"
[[ -x "$CLI" ]] || { echo "tirsanel-cli fehlt: $CLI (erst bauen)" >&2; exit 1; }
command -v python3 > /dev/null || { echo "python3 fehlt" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
TMPDIR_SEEN="${TMPDIR:-/tmp}"
tmp_before=$(find "$TMPDIR_SEEN" -maxdepth 1 -name 'TirsanelTmp*' 2> /dev/null | wc -l)

cli() { local d="$1"; shift; "$CLI" --data "$d" --country - "$@"; }
sha() { if [[ -f "$1" ]]; then sha256sum "$1" | cut -c1-64; else echo -; fi; }

# ---- fixtures -------------------------------------------------------------------
python3 - "$WORK" << 'EOF'
import json, os, sys
work = sys.argv[1]
def hexs(s):
    b = s.encode('utf-16-le')
    return ''.join('%02X%02X' % (b[i], b[i + 1]) for i in range(0, len(b), 2))
def tuid(p, i):
    z = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'
    s = p
    while len(s) < 8:
        s += z[i % 62]; i //= 62
    return s
def store(path, prefix, n, text):
    items = [{"Typ": 0, "TUID": tuid(prefix, i), "Datum": 46000 + i % 700, "Termin": hexs('%s %d: Zahnarzt Müller, „Grüße“' % (text, i)),
              "TS": 46000.5, "Rev": 0, "del": 0, "k": 0} for i in range(n)]
    with open(path, 'wb') as f:
        f.write(b'\xef\xbb\xbf' + json.dumps(items, separators=(',', ':')).encode() + b'\r\n')
def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)
for d in ('alt', 'quelle', 't5'):
    os.makedirs(os.path.join(work, d))
store(os.path.join(work, 'alt/termine.dat'), 'A', 20000, 'Alt')
write(os.path.join(work, 'alt/Todo.txt'), b'alte Notiz\r\n')
write(os.path.join(work, 'alt/settings41.ini'), b'[Form3]\r\nalt=1\r\n')
store(os.path.join(work, 'quelle/termine.dat'), 'N', 12000, 'Neu')
write(os.path.join(work, 'quelle/todo.txt'), b'neue Notiz\r\n')
write(os.path.join(work, 'quelle/settings41.ini'), b'[Form3]\r\nneu=1\r\n')
# Tirsanel 5: 3000 day records with two appointments each, 200 series, yearly entries,
# the side files and 50 day notes.
t3 = []
for r in range(3000):
    rec = [''] * 16
    rec[0] = str(42000 + r)
    rec[3] = '§Termin %d' % r
    rec[4] = '9:30Besprechung %d' % r
    t3 += rec
write(os.path.join(work, 't5/T3.txt'), '\r\n'.join(t3).encode('cp1252') + b'\r\n')
s = []
for r in range(200):
    s += ['3', '7', '', '', str(42000 + r), '70000', 'Serie %d' % r]
write(os.path.join(work, 't5/S.txt'), '\r\n'.join(s).encode('cp1252') + b'\r\n')
b = [''] * 372
for j in range(0, 372, 7):
    b[j] = 'Geburtstag %d' % j
write(os.path.join(work, 't5/B.txt'), '\r\n'.join(b).encode('cp1252') + b'\r\n')
write(os.path.join(work, 't5/Todo.txt'), 'Tirsanel-5-Notiz\r\n'.encode('cp1252'))
write(os.path.join(work, 't5/MeineHilfe.txt'), b'Meine Hilfe\r\n')
for n in range(50):
    write(os.path.join(work, 't5/2015-%02d-%02d.txt' % (1 + n // 28, 1 + n % 28)), ('Notiz %d\r\n' % n).encode())
EOF
cli "$WORK/quelle" backup "$WORK/quelle.zip" > /dev/null

ALT_STORE=$(sha "$WORK/alt/termine.dat"); ALT_TODO=$(sha "$WORK/alt/Todo.txt"); ALT_INI=$(sha "$WORK/alt/settings41.ini")
NEU_STORE=$(sha "$WORK/quelle/termine.dat"); NEU_TODO=$(sha "$WORK/quelle/todo.txt"); NEU_INI=$(sha "$WORK/quelle/settings41.ini")
T5_TODO=$(sha "$WORK/t5/Todo.txt")
T5_ENTRIES=$((20000 + 3000 * 2 + 200 + 54))

DATA="$WORK/daten"
BACKUPS="$DATA/Sicherungen"
reset_data() {
    rm -rf "$DATA"
    cp -a "$WORK/alt" "$DATA"
    mkdir -p "$BACKUPS"
    cp "$WORK/quelle.zip" "$BACKUPS/Tirsanel_Automatische_Sicherung_2026-01-01.zip"
}
OLD_ZIP=$(sha "$WORK/quelle.zip")

# What the folder holds now: alt, neu or gemischt.
state_takeover() {
    local s t i
    s=$(sha "$DATA/termine.dat"); t=$(sha "$DATA/Todo.txt"); i=$(sha "$DATA/settings41.ini")
    if [[ $s == "$ALT_STORE" && $t == "$ALT_TODO" && $i == "$ALT_INI" ]]; then echo alt
    elif [[ $s == "$NEU_STORE" && $t == "$NEU_TODO" && $i == "$NEU_INI" ]]; then echo neu
    else echo gemischt; fi
}
state_migration() {
    local s t notes entries marker help
    s=$(sha "$DATA/termine.dat"); t=$(sha "$DATA/Todo.txt")
    notes=$(find "$DATA" -maxdepth 1 -name '2015-*.txt' | wc -l)
    marker=$([[ -f "$DATA/Tirsanel5_Uebernahmen.dat" ]] && echo 1 || echo 0)
    help=$([[ -f "$DATA/MeineHilfe.txt" ]] && echo 1 || echo 0)
    if [[ $s == "$ALT_STORE" && $t == "$ALT_TODO" && $notes == 0 && $marker == 0 && $help == 0 ]]; then echo alt; return; fi
    entries=$(grep -o '"TUID"' "$DATA/termine.dat" | wc -l)
    if [[ $entries == "$T5_ENTRIES" && $t == "$T5_TODO" && $notes == 50 && $marker == 1 && $help == 1 ]]; then echo neu
    else echo gemischt; fi
}
state_backup() {
    local z="$BACKUPS/Tirsanel_Automatische_Sicherung_2026-01-01.zip"
    [[ "$(state_takeover)" == alt ]] || { echo gemischt; return; }
    if [[ "$(sha "$z")" == "$OLD_ZIP" ]]; then echo alt; return; fi
    if python3 - "$z" "$DATA/termine.dat" << 'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    assert z.read('termine.dat') == open(sys.argv[2], 'rb').read()
    assert z.read('Todo.txt') == b'alte Notiz\r\n'
EOF
    then echo neu; else echo gemischt; fi
}
leftovers() {
    local n=0
    n=$((n + $(find "$BACKUPS" -name '*.teil' 2> /dev/null | wc -l)))
    n=$((n + $(find "$DATA" -maxdepth 1 \( -name '.tirsanel-wechsel' -o -name '.tirsanel-entpackt-*' \) | wc -l)))
    n=$((n + $(find "$TMPDIR_SEEN" -maxdepth 1 -name 'TirsanelTmp*' 2> /dev/null | wc -l) - tmp_before))
    echo "$n"
}

# Runs in a subshell of its own, which becomes the program itself (exec): the kill
# then hits tirsanel-cli and not a shell waiting for it.
run_op() {
    local c=("$CLI" --data "$DATA" --country -)
    case "$1" in
        backup) exec "${c[@]}" backup "$BACKUPS/Tirsanel_Automatische_Sicherung_2026-01-01.zip" ;;
        takeover-ordner) exec "${c[@]}" takeover "$WORK/quelle" --with-settings --yes ;;
        takeover-archiv) exec "${c[@]}" takeover "$WORK/quelle.zip" --with-settings --yes ;;
        migration) exec "${c[@]}" migrate "$WORK/t5" --yes --again ;;
    esac
}
state_of() {
    case "$1" in
        backup) state_backup ;;
        takeover-*) state_takeover ;;
        migration) state_migration ;;
    esac
}

total_kills=0; total_mixed=0; total_left=0; total_runs=0
for kind in backup takeover-ordner takeover-archiv migration; do
    # How long one undisturbed run takes decides the kill window.
    reset_data
    start=$(date +%s%N)
    (run_op "$kind") > /dev/null 2>&1
    ms=$((($(date +%s%N) - start) / 1000000))
    [[ "$(state_of "$kind")" == neu ]] || { echo "$kind: ungestörter Lauf endet nicht im neuen Zustand" >&2; exit 1; }
    window=$((ms + ms / 5 + 1))
    declare -A seen=([alt]=0 [neu]=0 [gemischt]=0)
    kills=0; left=0
    for ((i = 1; i <= RUNS; i++)); do
        reset_data
        (run_op "$kind") > /dev/null 2>&1 &
        pid=$!
        sleep "$(awk -v r=$RANDOM -v w=$window 'BEGIN { printf "%.3f", r / 32767 * w / 1000 }')"
        if kill -0 "$pid" 2> /dev/null && kill -KILL "$pid" 2> /dev/null; then kills=$((kills + 1)); fi
        wait "$pid" 2> /dev/null || true
        # The next program settles what the killed one left.
        cli "$DATA" check > /dev/null 2>&1 || true
        st=$(state_of "$kind")
        seen[$st]=$((${seen[$st]} + 1))
        l=$(leftovers)
        if [[ $st == gemischt || $l != 0 ]]; then
            echo "$kind, Lauf $i: Zustand $st, Reste $l" >&2
            ls -la "$DATA" "$BACKUPS" >&2
        fi
        left=$((left + l))
        # Undisturbed, the operation then completes.
        if [[ $kind != backup && $st == alt ]]; then
            (run_op "$kind") > /dev/null 2>&1
            [[ "$(state_of "$kind")" == neu ]] || { echo "$kind, Lauf $i: Wiederholung endet nicht im neuen Zustand" >&2; exit 1; }
        fi
    done
    echo "$kind: Läufe $RUNS, Kills mitten im Lauf $kills (Fenster ${window} ms), Zustände: alt ${seen[alt]}, neu ${seen[neu]}, gemischt ${seen[gemischt]}; Reste nach dem nächsten Start: $left"
    total_runs=$((total_runs + RUNS)); total_kills=$((total_kills + kills))
    total_mixed=$((total_mixed + ${seen[gemischt]})); total_left=$((total_left + left))
    unset seen
done
echo "Gesamt: Läufe $total_runs, Kills $total_kills, gemischt $total_mixed, Reste $total_left"
[[ $total_mixed -eq 0 && $total_left -eq 0 ]]
