# The helpers of the end-to-end scripts, sourced by them (directly or through
# e2e_common.sh) with the folder of the built programs as $1: a work folder
# with a settings store of its own, clean-up, checks, waits, keys to a window
# by its title, the quit and GO steps and the closing report. A script may
# set E2E_PROGRAM (the work folder's name), E2E_COM (default 3) and
# E2E_TITLE (the main window's title) before.
set -u
BIN=$(cd "${1:?usage: $0 <bin dir>}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/${E2E_PROGRAM:-zelkfosk}-e2e-XXXXXX")
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/korvo"
cd "$WORK"
unset QT_QPA_PLATFORM KORVO_UI_DIR
COM=${E2E_COM:-3}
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

# GO in the main window (titled $E2E_TITLE): the log file dialog, answered
# with the path $1.
go_with_log() {
    keys_to "${E2E_TITLE:-ZELK-FOSK Access}" ctrl+g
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

