#!/usr/bin/env bash
# End-to-end: the built zelksibo under an X server against the unitsim
# command playing a pH recorder, driven by its keyboard shortcuts. Run under
# xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelksibo.sh <build>/bin
# The recorder is plugged in first, so the start-up handshake finds it; GO
# (Ctrl+G) asks nothing and keeps the readings in localfile.txt; STOP
# (Ctrl+S) asks whether to save them (Enter: yes), the file dialog takes the
# path typed. A first run is saved; a second is saved to a path of 300
# characters, which the dialog cannot hold, and a third into a folder that
# does not exist: each is told and its readings kept, and the next GO leaves
# them whole. A fourth run
# is ended by closing the main window (Alt+F4 under a window manager) with
# the recorder fallen silent while the save question stays open past the
# receive watchdog: one question, one save. Then the wire, hist.dat, the
# saved logs and the settings store are checked.
E2E_PROGRAM=zelksibo
E2E_COM=5
E2E_TITLE="ZELK-SIBO Access"
. "$(dirname "$0")/e2e_helpers.sh"

# The start-up handshake: 22 memory requests 0.4 s apart, then the reading.
start_with_simulated_recorder sibo 7.05 25.3 40

# GO: no dialog; the readings go to localfile.txt.
keys_to "$E2E_TITLE" ctrl+g
wait_for 40 grep -qa "7.05               25.3" localfile.txt || fail "no data line in localfile.txt"
sleep 5

# STOP: the save question, then the file dialog.
keys_to "$E2E_TITLE" ctrl+s
wait_for 10 has_window "Save Chart" || fail "no save question"
keys_to "Save Chart" Return
answer_file_dialog "$WORK/run.log" "no file dialog"
wait_for 10 test -s run.log || fail "the chart data was not saved"
wait_for 10 has_window "Save Chart" && keys_to "Save Chart" Return
sleep 1
stop_requests=$(lines sim.log " rx a[th]")
sleep 2.5
after_requests=$(lines sim.log " rx a[th]")

# The readings moved aside after a failed save, and copies of them as they
# were then.
kept_files() { ls localfile-*.txt 2>/dev/null; }
kept_count() { kept_files | wc -l; }
two_lines() { [ "$(grep -ac '7.05               25.3' localfile.txt)" -ge 2 ]; }
# A run whose save goes to the path $1 and fails ($2 names it): the message
# (titled $3), then the readings kept beside the ones kept before.
run_and_fail_to_save() {
    local before
    before=$(kept_count)
    keys_to "$E2E_TITLE" ctrl+g
    wait_for 40 two_lines || fail "$2: too few data lines"
    keys_to "$E2E_TITLE" ctrl+s
    wait_for 10 has_window "Save Chart" || fail "$2: no save question"
    keys_to "Save Chart" Return
    answer_file_dialog "$1" "$2: no file dialog"
    kept_more() { [ "$(kept_count)" -gt "$before" ]; }
    wait_for 10 kept_more || fail "$2: the readings were not kept"
    wait_for 10 has_window "$3" || fail "$2: no message"
    keys_to "$3" Return
    local f
    for f in $(kept_files); do [ -e "copy-$f" ] || cp "$f" "copy-$f"; done
    [ -e localfile.txt ] && fail "$2: localfile.txt left beside the kept file"
    sleep 1
}
# A path of 300 characters, in folders that do not exist (the dialog itself
# refuses a file name longer than the system's); then a folder that does not
# exist, where the copy fails. (A folder typed into the dialog is opened by
# it, and never returned as the choice.)
many() { printf "$1%.0s" $(seq 1 "$2"); }
run_and_fail_to_save "$WORK/$(many q 200)/$(many p $((300 - ${#WORK} - 206))).log" "a path of 300 characters" "Save Chart"
run_and_fail_to_save "$WORK/no-such-folder/run.log" "a copy that fails" "Error"

# The last run, ended by closing the main window; the recorder falls silent
# (its process stopped) while the save question is open.
command -v openbox >/dev/null || fail "no window manager to close the window with"
openbox --sm-disable > wm.out 2>&1 &
WM_PID=$!
e2e_cleanup() {
    [ -n "$SIM_PID" ] && kill -CONT "$SIM_PID" 2>/dev/null
    kill "$WM_PID" 2>/dev/null
}
sleep 1.5
keys_to "$E2E_TITLE" ctrl+g
wait_for 40 two_lines || fail "quit: too few data lines"
kill -STOP "$SIM_PID"
sleep 1.5
at_quit=$(grep -ac '7.05               25.3' localfile.txt)
keys_to "$E2E_TITLE" alt+F4
wait_for 10 has_window "Save Chart" || fail "quit: no save question"
sleep 12  # longer than the receive watchdog
[ "$(xdotool search --onlyvisible --name '^Save Chart$' | wc -l)" -eq 1 ] || fail "quit: a second question"
has_window "Save Plot Data" && fail "quit: a file dialog before the answer"
has_window "Warning" && fail "quit: the watchdog ended the run under the question"
keys_to "Save Chart" Return
answer_file_dialog "$WORK/quit.log" "quit: no file dialog"
wait_for 10 test -s quit.log || fail "quit: the chart data was not saved"
wait_for 10 has_window "Save Chart" && keys_to "Save Chart" Return
kill -CONT "$SIM_PID"
expect_exit_zero "quit"

# The wire: the handshake reads both alarm registers and the pH offset, the
# run alternates pH and temperature, never a status request.
check sim.log " rx sv" "wire"
check sim.log " rx ma73" "wire"
check sim.log " rx ofc" "wire"
grep -q " rx st" sim.log && fail "wire: a status request"
grep -q " rx hh" sim.log && fail "wire: the humidity calibration was read"
[ "$(lines sim.log ' rx ah')" -ge 4 ] || fail "wire: too few temperature requests"
[ "$after_requests" -le $((stop_requests + 1)) ] || fail "wire: requests after STOP"
# The event history.
check hist.dat "Program started!" "hist.dat"
check hist.dat "Monitoring started, Channel 1 Temp: 7.1" "hist.dat"
check hist.dat "Monitoring stopped!" "hist.dat"
check hist.dat "Chart data saved successfully!" "hist.dat"
# The saved chart log: its header in the reserved bytes, then the data.
check run.log "Report: Chart Data" "log"
check run.log "PH (pH)     TEMPERATURE (C)" "log"
grep -qaE "Log end time: +[A-Z][a-z]{2} " run.log || fail "log: no end time"
[ "$(grep -ac '7.05               25.3' run.log)" -ge 2 ] || fail "log: too few data lines"
[ -e localfile.txt ] && fail "localfile.txt left after the save"
# The runs whose save could not be made: told, their readings kept whole
# through the runs after them.
[ "$(grep -c 'longer than 259 characters, or is a folder.' hist.dat)" -eq 1 ] || fail "hist.dat: the long path not told"
[ "$(grep -c 'Status error (' hist.dat)" -eq 1 ] || fail "hist.dat: the failed copy not told"
[ "$(kept_count)" -eq 2 ] || fail "kept: $(kept_count) files"
for f in $(kept_files); do
    cmp -s "$f" "copy-$f" || fail "kept: $f changed by a later run"
    [ "$(grep -ac '7.05               25.3' "$f")" -ge 2 ] || fail "kept: too few data lines in $f"
    check hist.dat "The chart data is kept in $WORK/$f." "hist.dat"
done
# The quit's save: once, whole, with the lines up to the silence.
[ "$(grep -c 'Chart data saved successfully!' hist.dat)" -eq 2 ] || fail "hist.dat: not two saves"
grep -q "Could not retrieve some or all" hist.dat && fail "hist.dat: the watchdog ended the quit's run"
[ "$(grep -ac '7.05               25.3' quit.log)" -ge "$at_quit" ] || fail "quit.log: lines lost"
check quit.log "Report: Chart Data" "quit.log"
# The settings store, written again at quit.
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000005' "settings"

finish
