#!/usr/bin/env bash
# End-to-end: the built zelksibo under an X server against the unitsim
# command playing a pH recorder, driven by its keyboard shortcuts. Run under
# xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelksibo.sh <build>/bin
# The recorder is plugged in first, so the start-up handshake finds it; GO
# (Ctrl+G) asks nothing and keeps the readings in localfile.txt; STOP
# (Ctrl+S) asks whether to save them (Enter: yes), the file dialog takes the
# path typed, and Alt+Q quits through the quit path. Then the wire, hist.dat,
# the saved log and the settings store are checked.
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
count_requests_then_quit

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
# The settings store, written again at quit.
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000005' "settings"

finish
