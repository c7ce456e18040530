#!/usr/bin/env bash
# End-to-end: the built zelkfosk under an X server against the unitsim
# command, driven by its keyboard shortcuts. Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkfosk.sh <build>/bin
# The program starts before the recorder is plugged in (its port error is
# answered with Enter), FIND finds it (Ctrl+I), GO asks for the log file
# (Ctrl+G, the path typed into the file dialog), STOP ends the run (Ctrl+S)
# and Alt+Q quits. Then the wire, hist.dat, the log and the settings store
# are checked.
. "$(dirname "$0")/e2e_common.sh"

go_with_log "$WORK/run.log"
wait_for 15 grep -q "21.5" run.log || fail "no data line in the log"
sleep 6

# STOP, then quit.
keys_to "ZELK-FOSK Access" ctrl+s
sleep 2
stop_requests=$(lines sim.log " rx a[th]")
sleep 2.5
after_requests=$(lines sim.log " rx a[th]")
keys_to "ZELK-FOSK Access" alt+q
expect_exit_zero

# The wire: the handshake, then the run's requests, none after STOP.
check sim.log " rx sv" "wire"
check sim.log " rx ma35" "wire"
[ "$(lines sim.log ' rx ah')" -ge 4 ] || fail "wire: too few humidity requests"
[ "$after_requests" -le $((stop_requests + 1)) ] || fail "wire: requests after STOP"
# The event history.
check hist.dat "ERR" "hist.dat: the port error"
check hist.dat "Program started!" "hist.dat"
check hist.dat "Monitoring started, at humidity: 40% Temperature: 21.5" "hist.dat"
check hist.dat "Monitoring stopped!" "hist.dat"
# The chart log: header with both times, data lines.
check run.log "Report: ZELK-FOSK Chart Data" "log"
check run.log "Log start time:" "log"
grep -qE "Log end time: +[A-Z][a-z]{2} " run.log || fail "log: no end time"
[ "$(lines run.log '21.5')" -ge 2 ] || fail "log: too few data lines"
# The settings store, written again at quit.
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000003' "settings"

finish
