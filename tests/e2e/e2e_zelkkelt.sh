#!/usr/bin/env bash
# End-to-end: the built zelkkelt under an X server against the unitsim
# command playing a process-signal recorder, driven by its keyboard
# shortcuts. Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkkelt.sh <build>/bin
# The recorder is plugged in first, so the start-up handshake finds it; GO
# asks for the log file (Ctrl+G, the path typed into the file dialog), STOP
# ends the run (Ctrl+S) and Alt+Q quits. Then the wire, hist.dat, the log and
# the settings store are checked: readings in percent of span shown and
# logged in the process ranges of the settings store.
E2E_PROGRAM=zelkkelt
E2E_COM=4
E2E_TITLE="ZELK-KELT Access"
. "$(dirname "$0")/e2e_helpers.sh"

# The settings store: the fourteen values, on COM4. Channel 1 spans 4.0 to
# 20.0 mA, channel 2 0.0 to 200.0 bar; a unit text of 29 characters for
# channel 2. The start-up handshake: eleven memory reads, then the two
# readings.
UNIT2="bar (gauge, upstream of valve)"
UNIT2=${UNIT2:0:29}
start_with_simulated_recorder kelt 50 45.5 30 \
    '"PROCLOWER"=dword:00000028' '"PROCUPPER"=dword:000000c8' \
    '"PROCLOWER2"=dword:00000000' '"PROCUPPER2"=dword:000007d0' \
    '"UNIT1"="mA"' "\"UNIT2\"=\"$UNIT2\""

go_with_log "$WORK/run.log"
wait_for 40 grep -q "91.0" run.log || fail "no data line in the log"
sleep 4

# STOP, then quit.
stop_then_quit

# The wire: the handshake with the input type register and no unit register
# or calibration, the run's requests, never a status request, none after STOP.
check sim.log " rx sv" "wire"
check sim.log " rx ma10" "wire"
grep -q " rx ma35" sim.log && fail "wire: the unit register was read"
grep -q " rx hh" sim.log && fail "wire: the calibration was read"
grep -q " rx st" sim.log && fail "wire: a status request"
[ "$(lines sim.log ' rx ah')" -ge 4 ] || fail "wire: too few channel-2 requests"
[ "$after_requests" -le $((stop_requests + 1)) ] || fail "wire: requests after STOP"
# The event history.
check hist.dat "Program started!" "hist.dat"
check hist.dat "Global channel 2 units: $UNIT2" "hist.dat"
check hist.dat "Monitoring with channel 1: 12.0 (mA) channel 2: 91.0 ($UNIT2)" "hist.dat"
check hist.dat "Monitoring stopped!" "hist.dat"
grep -q "Defaults will be used" hist.dat && fail "hist.dat: the settings store was not taken"
# The chart log: title, the whole heading, data lines in engineering units.
check run.log "Report: ZELK-KELT Chart Data" "log"
check run.log "                  CHANNEL 1(mA)     CHANNEL 2($UNIT2)" "log"
grep -qE "Log end time: +[A-Z][a-z]{2} " run.log || fail "log: no end time"
[ "$(lines run.log '12.0')" -ge 2 ] || fail "log: too few data lines"
# The settings store, written again at quit with all fourteen values.
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000004' "settings"
check "$XDG_CONFIG_HOME/korvo/system.reg" '"PROCUPPER2"=dword:000007d0' "settings"
check "$XDG_CONFIG_HOME/korvo/system.reg" "\"UNIT2\"=\"$UNIT2\"" "settings"

finish
