#!/usr/bin/env bash
# End-to-end: the built lumetra under an X server against the unitsim
# command playing a wireless transmitter, driven by its keyboard shortcuts.
# Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_lumetra.sh <build>/bin
# The transmitter is plugged in before the start: after the splash the
# configurator identifies and reads it. Live reading runs (Alt+R) and stops
# (Alt+S), the parameters are programmed (Alt+P), and Alt+Q quits. Then the
# wire, hist.dat and the settings store are checked.
set -u
BIN=$(cd "${1:?usage: e2e_lumetra.sh <bin dir>}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-e2e-XXXXXX")
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/korvo"
cd "$WORK"
unset QT_QPA_PLATFORM KORVO_UI_DIR
COM=3
SIM_PID=""
APP_PID=""
failures=0

cleanup() {
    # A program still running here did not quit: TERM would ask it to.
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
    wait 2>/dev/null
    if [ "$failures" -eq 0 ] && [ -z "${KORVO_KEEP_TEST_DIR:-}" ]; then
        rm -rf "$WORK"
    else
        echo "work folder kept: $WORK"
    fi
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check <file> <fixed text> <what>
    grep -qF -- "$2" "$1" || fail "$3: \"$2\" not in $1"
}
wait_for() {
    local t=$1; shift
    local end=$((SECONDS + t))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.2
    done
}
window_named() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
keys_to() {
    local title=$1; shift
    local w
    w=$(window_named "$title")
    [ -n "$w" ] || { fail "no window \"$title\" for keys $*"; return 1; }
    xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
    sleep 0.3
    xdotool key --clearmodifiers "$@"
}
lines() { grep -c -- "$2" "$1" 2>/dev/null || true; }
MAIN="LUMETRA Configurator - \[Transmitter\]"

# The three values, so the program starts without its "defaults" warning,
# on COM3, with the event log hidden.
cat > "$XDG_CONFIG_HOME/korvo/system.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Korvo\LUMETRA]
"COM"=dword:00000003
"HIST"=dword:00000000
"SOUND"=dword:00000000
REG

# A transmitter that reports an interval of 2: a live reading every 2 s.
"$BIN/unitsim" --unit transmitter --com $COM --trace --sid 21 --did 5 --chn 187 --itx 2 \
    --temp 72.5 --hum 41 --restart 1 > sim.out 2> sim.log < /dev/null &
SIM_PID=$!
wait_for 5 grep -q "^com=$COM" sim.out || fail "unitsim did not attach"

"$BIN/lumetra" > app.out 2>&1 &
APP_PID=$!

# Splash, then the identification and the first reading.
wait_for 25 has_window "$MAIN" || fail "no main window titled for a transmitter"
wait_for 5 grep -q " rx rd" sim.log || fail "start-up: no reading on the wire"
[ "$(lines sim.log ' rx vr')" -eq 1 ] || fail "start-up: not one identification"

# Live reading for a while, then Stop.
keys_to "$MAIN" alt+r
sleep 5.3
keys_to "$MAIN" alt+s
sleep 1
run_reads=$(lines sim.log " rx rd")
[ "$run_reads" -ge 3 ] || fail "live reading: $run_reads readings on the wire"
sleep 2.5
[ "$(lines sim.log ' rx rd')" -eq "$run_reads" ] || fail "live reading: readings after Stop"

# Program the parameters the unit reported.
keys_to "$MAIN" alt+p
wait_for 10 grep -q " rx ch187" sim.log || fail "program: no channel on the wire"
sleep 0.5

keys_to "$MAIN" alt+q
for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$APP_PID" 2>/dev/null; then
    fail "the program did not quit"
else
    wait "$APP_PID"
    rc=$?
    APP_PID=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
fi

# The wire: programming in its order, the interval halved.
programmed=$(grep -oE " rx (si|di|tx|ch)[0-9-]+" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$programmed" = "si21 di5 tx1 ch187 " ] || fail "program: wire was \"$programmed\""
# The event log.
check hist.dat "Program started!" "hist.dat"
[ "$(lines hist.dat 'WARN')" -eq 0 ] || fail "hist.dat: a warning"
# The settings store: exactly the three values, written again at quit.
reg="$XDG_CONFIG_HOME/korvo/system.reg"
check "$reg" '"COM"=dword:00000003' "settings"
[ "$(sed -n '/LUMETRA\]/,/^\[/p' "$reg" | grep -c '=dword:')" -eq 3 ] || fail "settings: not three values"

if [ "$failures" -ne 0 ]; then
    echo "--- sim.log (tail)"; tail -30 sim.log
    echo "--- app.out"; cat app.out
    echo "--- hist.dat"; cat -v hist.dat 2>/dev/null | tail -20
    exit 1
fi
echo "e2e passed"
