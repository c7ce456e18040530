# The helpers of the end-to-end scripts, sourced by them (directly or through
# e2e_common.sh) with the folder of the built programs as $1: a work folder
# with a settings store of its own, clean-up, checks, waits, keys to a window
# by its title, the quit and GO steps and the closing report. A script may
# set E2E_PROGRAM (the work folder's name), E2E_COM (default 3) and
# E2E_TITLE (the main window's title) before, and define e2e_cleanup for
# clean-up of its own (run at exit once the programs are stopped).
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
    # Bash may run this trap in a command substitution's subshell too (after
    # a child was killed by a signal): only the script itself cleans up.
    [ "$BASHPID" -eq $$ ] || return 0
    # A program still running here did not quit: TERM would ask it to.
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
    if declare -F e2e_cleanup >/dev/null; then e2e_cleanup; fi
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

running() { kill -0 "$APP_PID" 2>/dev/null; }
# Waits up to 20 s for the program to end; then checks its exit code. An
# argument names the moment in the failure messages.
expect_exit_zero() {
    local what=${1:+$1: }
    for _ in $(seq 1 100); do
        running || break
        sleep 0.2
    done
    if running; then
        fail "${what}the program did not quit"
    else
        wait "$APP_PID"
        local rc=$?
        APP_PID=""
        [ "$rc" -eq 0 ] || fail "${what}exit code $rc"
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

# STOP in the main window, then quit with Alt+Q; stop_requests and
# after_requests count the run's requests 2 s and 4.5 s after STOP.
stop_then_quit() {
    keys_to "${E2E_TITLE:-ZELK-FOSK Access}" ctrl+s
    sleep 2
    stop_requests=$(lines sim.log " rx a[th]")
    sleep 2.5
    after_requests=$(lines sim.log " rx a[th]")
    keys_to "${E2E_TITLE:-ZELK-FOSK Access}" alt+q
    expect_exit_zero
}

# Shows what was seen (the files of the run that exist) and ends the script
# with its result.
finish() {
    if [ "$failures" -ne 0 ]; then
        local f
        [ -e sim.log ] && { echo "--- sim.log (tail)"; tail -20 sim.log; }
        for f in app*.out; do
            [ -e "$f" ] && { echo "--- $f"; cat "$f"; }
        done
        [ -e hist.dat ] && { echo "--- hist.dat"; cat -v hist.dat | tail -20; }
        [ -e run.log ] && { echo "--- run.log"; head -20 run.log; }
        exit 1
    fi
    echo "e2e passed"
    exit 0
}

