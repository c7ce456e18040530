# The helpers of the end-to-end scripts, sourced by them (directly or through
# e2e_common.sh) with the folder of the built programs as $1: a work folder
# with a settings store of its own, clean-up, checks, waits, keys to a window
# by its title, the settings store, the simulated recorder plugged in (and
# an edition started against it), the quit and GO steps and the closing
# report. A script may set E2E_PROGRAM (the work folder's name and the
# program started), E2E_COM (default 3) and E2E_TITLE (the main window's
# title) before, and define e2e_cleanup for clean-up of its own (run at exit
# once the programs are stopped). With E2E_WINDOW_MANAGER=openbox in the
# environment the script runs under a window manager (start_window_manager
# below, started when this file is sourced), else under the bare X server.
# Either way the programs write their widget table (runtime/interface/widgetdump.h) to
# $E2E_DUMP, which the mouse and reading helpers below use.
set -u
# The tools the scripts need: a missing one fails the test, it does not pass
# or skip it.
for tool in xdotool ${E2E_WINDOW_MANAGER:+openbox wmctrl}; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
BIN=$(cd "${1:?usage: $0 <bin dir>}" && pwd)
# The folder of the scripts, for the ones they source after the cd below.
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/${E2E_PROGRAM:-zelkfosk}-e2e-XXXXXX")
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/korvo"
cd "$WORK"
unset QT_QPA_PLATFORM KORVO_UI_DIR
export E2E_DUMP="$WORK/widgets.txt"
export KORVO_WIDGET_DUMP="$E2E_DUMP"
COM=${E2E_COM:-3}
SIM_PID=""
APP_PID=""
WM_PID=""
failures=0

cleanup() {
    # Bash may run this trap in a command substitution's subshell too (after
    # a child was killed by a signal): only the script itself cleans up.
    [ "$BASHPID" -eq $$ ] || return 0
    # A program still running here did not quit: TERM would ask it to.
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
    if declare -F e2e_cleanup >/dev/null; then e2e_cleanup; fi
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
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
# Starts openbox on $DISPLAY, without a session manager, and waits until it
# manages the screen (it then answers wmctrl); the clean-up ends it.
start_window_manager() {
    command -v openbox >/dev/null || { fail "openbox is not installed"; return 1; }
    openbox --sm-disable > wm.log 2>&1 < /dev/null &
    WM_PID=$!
    wait_for 10 wmctrl -m || { fail "the window manager did not start"; return 1; }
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
        # Ended here, so that it does not outlive the script.
        kill -KILL "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
        APP_PID=""
    else
        wait "$APP_PID"
        local rc=$?
        APP_PID=""
        [ "$rc" -eq 0 ] || fail "${what}exit code $rc"
    fi
}

# ---- The window manager ----

with_wm() { [ -n "${E2E_WINDOW_MANAGER:-}" ]; }

# Closes the window with that title through its close box (the window
# manager's close request, as a click on the box sends it). Without a
# window manager there is no close box: returns 1 and does nothing.
close_box() {
    with_wm || return 1
    wmctrl -c "$1" || fail "close box: no window \"$1\""
}

# ---- The widget table (runtime/interface/widgetdump.h) ----

dump_seq() { sed -n '1s/^seq //p' "$E2E_DUMP" 2>/dev/null; }
# Waits for a table written after this call (up to 10 s).
fresh_dump() {
    local seq
    seq=$(dump_seq)
    seq=${seq:-0}
    newer() { [ "$(dump_seq)" -gt $((seq + 1)) ] 2>/dev/null; }
    wait_for 10 newer || { fail "no fresh widget table"; return 1; }
}
# The row of widget $1 (in the window titled $2, if given) of the current
# table: the first visible one, else the first.
widget_row() {
    awk -F'\t' -v n="$1" -v t="${2-}" '
        $2 == n && (t == "" || $1 == t) { if ($9 == 1) { print; found = 1; exit } if (!first) first = $0 }
        END { if (!found && first) print first }' "$E2E_DUMP"
}
# Field $3 (1 title, 4 x, 5 y, 6 w, 7 h, 8 enabled, 9 visible, 10 value)
# of widget $1 in window $2 ("" for any), from a fresh table.
widget_field() {
    fresh_dump || return 1
    widget_row "$1" "$2" | cut -f"$3"
}
widget_value() { widget_field "$1" "${2-}" 10; }
widget_enabled() { [ "$(widget_field "$1" "${2-}" 8)" = 1 ]; }
widget_visible() { [ "$(widget_field "$1" "${2-}" 9)" = 1 ]; }
# expect_value NAME TEXT WHAT [TITLE]: waits up to 5 s for widget NAME to
# show TEXT.
expect_value() {
    local name=$1 want=$2 what=$3 title=${4-} end=$((SECONDS + 5)) got
    while :; do
        got=$(widget_value "$name" "$title")
        [ "$got" = "$want" ] && return 0
        [ $SECONDS -ge $end ] && break
    done
    fail "$what: $name shows \"$got\", not \"$want\""
}
# expect_dimmed NAME WHAT [TITLE] / expect_undimmed NAME WHAT [TITLE]
expect_dimmed() { widget_enabled "$1" "${3-}" && fail "$2: $1 is not dimmed"; return 0; }
expect_undimmed() { widget_enabled "$1" "${3-}" || fail "$2: $1 is dimmed"; return 0; }

# Moves the pointer to the middle of widget $1 (in window $2, if given) and
# clicks it with button 1; $3 clicks more than once (2: a double click).
click_widget() {
    local name=$1 title=${2-} row x y w h
    fresh_dump || return 1
    row=$(widget_row "$name" "$title")
    [ -n "$row" ] || { fail "click: no widget $name${title:+ in \"$title\"}"; return 1; }
    [ "$(cut -f9 <<<"$row")" = 1 ] || { fail "click: $name is not shown"; return 1; }
    x=$(cut -f4 <<<"$row"); y=$(cut -f5 <<<"$row")
    w=$(cut -f6 <<<"$row"); h=$(cut -f7 <<<"$row")
    # A check box takes a click on its box or its text: aim at the box.
    local cx=$((x + w / 2))
    [ "$(cut -f3 <<<"$row")" = QCheckBox ] && cx=$((x + 8))
    xdotool mousemove --sync "$cx" $((y + h / 2))
    sleep 0.1
    xdotool click --repeat "${3:-1}" 1
    sleep 0.3
}
# Clicks widget $1 and replaces what it holds by the text $2, typed (no
# Enter: the caller commits with the key it wants).
type_into() {
    click_widget "$1" "${3-}" || return 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$2"
}
# Chooses item $2 (its text) of ring or list $1 with the mouse: opens a
# ring's list with a click, then clicks the item.
choose_with_mouse() {
    local cls row
    fresh_dump || return 1
    cls=$(widget_row "$1" "${3-}" | cut -f3)
    if [ "$cls" = QComboBox ]; then
        click_widget "$1" "${3-}" || return 1
        sleep 0.3
    fi
    fresh_dump
    row=$(awk -F'\t' -v n="$1#" -v want="$2" 'index($2, n) == 1 && $10 == want && $9 == 1 { print $2; exit }' "$E2E_DUMP")
    [ -n "$row" ] || { fail "choose: no item \"$2\" in $1"; return 1; }
    click_widget "$row"
}
# Keys to whatever has the keyboard now.
keys() { xdotool key --clearmodifiers "$@"; sleep 0.2; }

# answer_popup TITLE BUTTON [LATE]: waits for the popup with that title,
# waits LATE seconds more, then clicks its button with that text.
answer_popup() {
    local title=$1 button=$2 late=${3:-0}
    wait_for 15 popup_shown "$title" "$button" || { fail "no popup \"$title\" with $button"; return 1; }
    sleep "$late"
    click_widget "button:$button" "$title"
    wait_for 5 popup_gone "$title" "$button" || fail "popup \"$title\" stayed after $button"
}
popup_shown() { fresh_dump && [ "$(widget_row "button:$2" "$1" | cut -f9)" = 1 ]; }
popup_gone() { fresh_dump && [ "$(widget_row "button:$2" "$1" | cut -f9)" != 1 ]; }

# GO in the main window (titled $E2E_TITLE): the log file dialog, answered
# with the path $1.
go_with_log() {
    keys_to "${E2E_TITLE:-ZELK-FOSK Access}" ctrl+g
    answer_file_dialog "$1" "no log file dialog"
}

# The "Save Plot Data" file dialog, answered with the path $1; $2 is the
# failure message when it does not come.
answer_file_dialog() {
    wait_for 10 has_window "Save Plot Data" || fail "$2"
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
    count_requests_then_quit
}

# Counts the run's requests now (stop_requests) and 2.5 s later
# (after_requests), then quits with Alt+Q.
count_requests_then_quit() {
    stop_requests=$(lines sim.log " rx a[th]")
    sleep 2.5
    after_requests=$(lines sim.log " rx a[th]")
    keys_to "${E2E_TITLE:-ZELK-FOSK Access}" alt+q
    expect_exit_zero
}

# Writes the settings store: the eight values every edition keeps, under the
# program's key $1 (FOSK, KELT, ...) and on COM $COM, then the lines that
# follow (an edition's own values), so the program starts without its
# "defaults" warning.
write_settings() {
    local key=$1; shift
    {
        printf 'Windows Registry Editor Version 5.00\n\n'
        printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvo\\ZELK Access\\%s]\n' "$key"
        printf '"COM"=dword:%08x\n' "$COM"
        printf '%s\n' '"LOGTF"=dword:00000001' '"CHRTT"=dword:0000003c' \
            '"HIST"=dword:00000000' '"SOUND"=dword:00000000' \
            '"MAXIMIZE"=dword:00000000' '"PEN1COLOR"=dword:00ff0000' \
            '"PEN2COLOR"=dword:000000ff'
        local line
        for line in "$@"; do printf '%s\n' "$line"; done
    } > "$XDG_CONFIG_HOME/korvo/system.reg"
}

# Writes the configurator's settings store: its three values, on COM $COM,
# with the event log hidden and no sound, so it starts without its
# "defaults" warning.
write_lumetra_settings() {
    {
        printf 'Windows Registry Editor Version 5.00\n\n'
        printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvo\\LUMETRA]\n'
        printf '"COM"=dword:%08x\n' "$COM"
        printf '%s\n' '"HIST"=dword:00000000' '"SOUND"=dword:00000000'
    } > "$XDG_CONFIG_HOME/korvo/system.reg"
}

# Plugs the recorder in: the unitsim command on COM $COM with the arguments
# given, its trace in sim.log; waits until it has its line.
plug_in_recorder() {
    "$BIN/unitsim" --com "$COM" --trace "$@" > sim.out 2> sim.log < /dev/null &
    SIM_PID=$!
    wait_for 5 grep -q "^com=$COM" sim.out || fail "unitsim did not attach"
}

# start_with_simulated_recorder EDITION CH1 CH2 WAIT [settings lines...]
# ($E2E_SIM_ARGS, if set, holds further options of the unitsim command.)
# The settings store (the edition's key, with the lines given), the recorder
# of that edition plugged in first reading CH1 and CH2, then $E2E_PROGRAM
# started; waits for its main window and up to WAIT seconds for its start-up
# handshake to end in a reading.
start_with_simulated_recorder() {
    local edition=$1 ch1=$2 ch2=$3 handshake=$4
    shift 4
    write_settings "${edition^^}" "$@"
    # shellcheck disable=SC2086 # E2E_SIM_ARGS: further unitsim options
    plug_in_recorder --edition "$edition" --ch1 "$ch1" --ch2 "$ch2" ${E2E_SIM_ARGS:-}
    "$BIN/$E2E_PROGRAM" > app.out 2>&1 &
    APP_PID=$!
    wait_for 20 has_window "$E2E_TITLE" || fail "no main window"
    wait_for "$handshake" grep -q " rx ah" sim.log \
        || fail "start: no handshake and reading on the wire"
    sleep 1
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

case "${E2E_WINDOW_MANAGER:-}" in
"") ;;
openbox) start_window_manager ;;
*) fail "unknown window manager \"$E2E_WINDOW_MANAGER\" (E2E_WINDOW_MANAGER: openbox or empty)" ;;
esac
