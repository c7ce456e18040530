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

cat > "$XDG_CONFIG_HOME/korvo/system.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Korvo\ZELK Access\SIBO]
"COM"=dword:00000005
"LOGTF"=dword:00000001
"CHRTT"=dword:0000003c
"HIST"=dword:00000000
"SOUND"=dword:00000000
"MAXIMIZE"=dword:00000000
"PEN1COLOR"=dword:00ff0000
"PEN2COLOR"=dword:000000ff
REG

"$BIN/unitsim" --com $COM --trace --edition sibo --ch1 7.05 --ch2 25.3 > sim.out 2> sim.log < /dev/null &
SIM_PID=$!
wait_for 5 grep -q "^com=$COM" sim.out || fail "unitsim did not attach"

"$BIN/zelksibo" > app.out 2>&1 &
APP_PID=$!
wait_for 20 has_window "$E2E_TITLE" || fail "no main window"
# The start-up handshake: 22 memory requests 0.4 s apart, then the reading.
wait_for 40 grep -q " rx ah" sim.log || fail "start: no handshake and reading on the wire"
sleep 1

# GO: no dialog; the readings go to localfile.txt.
keys_to "$E2E_TITLE" ctrl+g
wait_for 40 grep -qa "7.05               25.3" localfile.txt || fail "no data line in localfile.txt"
sleep 5

# STOP: the save question, then the file dialog.
keys_to "$E2E_TITLE" ctrl+s
wait_for 10 has_window "Save Chart" || fail "no save question"
keys_to "Save Chart" Return
wait_for 10 has_window "Save Plot Data" || fail "no file dialog"
sleep 0.5
keys_to "Save Plot Data" ctrl+a
xdotool type --delay 20 "$WORK/run.log"
xdotool key Return
wait_for 10 test -s run.log || fail "the chart data was not saved"
wait_for 10 has_window "Save Chart" && keys_to "Save Chart" Return
sleep 1
stop_requests=$(lines sim.log " rx a[th]")
sleep 2.5
after_requests=$(lines sim.log " rx a[th]")
keys_to "$E2E_TITLE" alt+q
expect_exit_zero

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
