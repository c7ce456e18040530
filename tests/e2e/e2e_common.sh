# The set-up that the end-to-end scripts share; sourced by them, with the
# folder of the built programs as $1. It makes a work folder with a settings
# store of its own (the eight values, COM3), starts zelkfosk, answers its
# port error (the recorder is not plugged in yet), plugs the recorder in
# (the unitsim command, reading 21.5 and 40) and FINDs it (Ctrl+I).
# Another recorder program sets, before sourcing: E2E_PROGRAM (its name),
# E2E_TITLE (its main window's title), E2E_KEY (its settings key's last
# part) and E2E_SIM (the unitsim options of its recorder).
set -u
E2E_PROGRAM=${E2E_PROGRAM:-zelkfosk}
E2E_TITLE=${E2E_TITLE:-ZELK-FOSK Access}
E2E_KEY=${E2E_KEY:-FOSK}
E2E_SIM=${E2E_SIM:---temp 21.5 --hum 40}
BIN=$(cd "${1:?usage: $0 <bin dir>}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/$E2E_PROGRAM-e2e-XXXXXX")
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
# Waits up to $1 seconds for the command that follows to succeed.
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
# Gives the keyboard to the window with that title and sends the keys.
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

# Waits up to 20 s for the program to end; then checks its exit code.
expect_exit_zero() {
    for _ in $(seq 1 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        fail "the program did not quit"
    else
        wait "$APP_PID"
        local rc=$?
        APP_PID=""
        [ "$rc" -eq 0 ] || fail "exit code $rc"
    fi
}

# GO: the log file dialog, answered with the path $1.
go_with_log() {
    keys_to "$E2E_TITLE" ctrl+g
    wait_for 10 has_window "Save Plot Data" || fail "no log file dialog"
    sleep 0.5
    keys_to "Save Plot Data" ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# Shows what was seen and ends the script with its result.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- sim.log (tail)"; tail -20 sim.log
        echo "--- app.out"; cat app.out
        echo "--- hist.dat"; cat -v hist.dat 2>/dev/null | tail -20
        echo "--- run.log"; head -20 run.log 2>/dev/null
        exit 1
    fi
    echo "e2e passed"
    exit 0
}

cat > "$XDG_CONFIG_HOME/korvo/system.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Korvo\ZELK Access\\$E2E_KEY]
"COM"=dword:00000003
"LOGTF"=dword:00000001
"CHRTT"=dword:0000003c
"HIST"=dword:00000000
"SOUND"=dword:00000000
"MAXIMIZE"=dword:00000000
"PEN1COLOR"=dword:00ff0000
"PEN2COLOR"=dword:000000ff
REG

"$BIN/$E2E_PROGRAM" > app.out 2>&1 &
APP_PID=$!

# Splash, then the port error: the recorder is not plugged in yet.
wait_for 20 has_window "Error" || fail "no port error popup"
keys_to "Error" Return
wait_for 5 has_window "$E2E_TITLE" || fail "no main window"

# Plug the recorder in and FIND it.
# shellcheck disable=SC2086
"$BIN/unitsim" --com $COM --trace $E2E_SIM > sim.out 2> sim.log < /dev/null &
SIM_PID=$!
wait_for 5 grep -q "^com=$COM" sim.out || fail "unitsim did not attach"
keys_to "$E2E_TITLE" ctrl+i
wait_for 15 grep -q " rx ah" sim.log || fail "FIND: no handshake and reading on the wire"
sleep 1
