#!/usr/bin/env bash
# End-to-end: the built zelkmarn under an X server against the unitsim
# command playing the thermocouple recorder (channel 1 at 234, channel 2 at
# 91 degrees Celsius), driven by its keyboard shortcuts. Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkmarn.sh <build>/bin
# The recorder is plugged in first, so the start-up handshake finds it; GO
# with the log file (Ctrl+G), STOP (Ctrl+S), and Alt+Q quits. Then the wire,
# hist.dat, the log and the settings store are checked.
E2E_PROGRAM=zelkmarn
E2E_COM=6
E2E_TITLE="ZELK-MARN Access"
. "$(dirname "$0")/e2e_helpers.sh"

# The settings store under this program's key, on COM6; the start-up
# handshake: twelve memory reads, the pens, then the two readings.
start_with_simulated_recorder marn 234 91 30

go_with_log "$WORK/run.log"
wait_for 25 grep -q "234.0" run.log || fail "no data line in the log"
sleep 5

stop_then_quit

# The wire: this recorder's memory map, no status, no humidity calibration.
for line in sv ma35 ma10 ma68 ma64 ma73 ma72 ps; do
    check sim.log " rx $line" "wire"
done
for line in hh st sh; do
    [ "$(lines sim.log " rx $line\$")" -eq 0 ] || fail "wire: \"$line\" was sent"
done
[ "$(lines sim.log ' rx ah')" -ge 4 ] || fail "wire: too few channel-2 requests"
[ "$after_requests" -le $((stop_requests + 1)) ] || fail "wire: requests after STOP"
# The event history.
check hist.dat "Program started!" "hist.dat"
check hist.dat "Monitoring started, Channel 1 Temp: 234.0 " "hist.dat"
check hist.dat ", Channel 2 Temp: 91.0 " "hist.dat"
check hist.dat "Monitoring stopped!" "hist.dat"
# The chart log: this program's title and channel heading, data lines.
check run.log "Report: ZELK-MARN Chart Data" "log"
check run.log "                  CHANNEL 1(C)     CHANNEL 2(C)" "log"
grep -qE "Log end time: +[A-Z][a-z]{2} " run.log || fail "log: no end time"
[ "$(grep -cE '234\.0  	+91\.0' run.log)" -ge 2 ] || fail "log: too few data lines"
# The settings store, under this program's key, written again at quit.
check "$XDG_CONFIG_HOME/korvo/system.reg" 'ZELK Access\MARN]' "settings"
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000006' "settings"

finish
