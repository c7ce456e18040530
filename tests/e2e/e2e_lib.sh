# Helpers of the end-to-end scripts, sourced by each after it has set WORK,
# SIM_PID, APP_PID and failures: clean-up at exit, checks, waits, and keys
# sent to a window found by its title.
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
    wait 2>/dev/null
    if [ "$failures" -eq 0 ] && [ -z "${KORVO_KEEP_TEST_DIR:-}" ]; then
        rm -rf "$WORK"
    else
        echo "work folder kept: $WORK"
    fi
}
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
trap cleanup EXIT
