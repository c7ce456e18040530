#!/usr/bin/env bash
# End-to-end: the session ends under the running program. zelkfosk, set up
# as in e2e_zelkfosk.sh, gets a signal (TERM, HUP or INT) either mid-run
# ("run": GO, lines logged) or while GO's file dialog is open ("popup").
# It must end as its quit does: exit code 0, this run's lines in hist.dat,
# the settings store written again, and a run's chart log left with its
# start header and the lines written so far. Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkfosk_signal.sh <build>/bin TERM run
SIGNAL=${2:?usage: $0 <bin dir> TERM|HUP|INT run|popup}
WHEN=${3:?usage: $0 <bin dir> TERM|HUP|INT run|popup}
. "$(dirname "$0")/e2e_common.sh"

STORE="$XDG_CONFIG_HOME/korvo/system.reg"
touch -d @1000000000 "$STORE"  # so that writing it at quit shows

case "$WHEN" in
run)
    go_with_log "$WORK/run.log"
    wait_for 15 grep -q "21.5.*40.0" run.log || fail "no data line in the log"
    three_lines() { [ "$(lines run.log '21.5')" -ge 3 ]; }
    wait_for 10 three_lines || fail "too few data lines before the signal"
    logged=$(lines run.log '21.5')
    kill -"$SIGNAL" "$APP_PID"
    ;;
popup)
    keys_to "ZELK-FOSK Access" ctrl+g
    wait_for 10 has_window "Save Plot Data" || fail "no log file dialog"
    sleep 0.5
    kill -"$SIGNAL" "$APP_PID"
    ;;
*)
    fail "unknown moment $WHEN"
    ;;
esac
expect_exit_zero

# The event history of this run of the program, and no end of a run.
check hist.dat "ERR" "hist.dat: the port error"
check hist.dat "Program started!" "hist.dat"
grep -q "Monitoring stopped!" hist.dat && fail "hist.dat: the run was ended"
grep -q "Real-time monitoring has ended!" hist.dat && fail "hist.dat: end-of-run message"
# The settings store, written again at quit.
[ "$(stat -c %Y "$STORE")" -gt 1000000000 ] || fail "settings store not written at quit"
check "$STORE" '"COM"=dword:00000003' "settings"

if [ "$WHEN" = run ]; then
    check hist.dat "Monitoring started, at humidity: 40% Temperature: 21.5" "hist.dat"
    # The chart log as a quit leaves it: the start header, no end time, and
    # every line written before the signal.
    check run.log "Report: ZELK-FOSK Chart Data" "log"
    check run.log "Log start time:" "log"
    grep -q $'^Log end time:    \r$' run.log || fail "log: the end-time line is not as the run left it"
    [ "$(lines run.log '21.5')" -ge "$logged" ] || fail "log: lines lost"
else
    grep -q "Monitoring started" hist.dat && fail "hist.dat: a run started after the dialog"
fi

finish
