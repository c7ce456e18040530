#!/usr/bin/env bash
# End-to-end: the session ends under the pH program during a run. zelksibo,
# set up as in e2e_zelksibo.sh, gets a signal (TERM, HUP or INT) either
# mid-run ("run": GO, lines in localfile.txt) or while STOP's save question
# is open ("question", left open for seconds first). Nobody can answer then:
# it must end with exit code 0, asking nothing more, and the readings of the
# run must be on disk, whole, where the event history says. Run under
# xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelksibo_signal.sh <build>/bin TERM run
SIGNAL=${2:?usage: $0 <bin dir> TERM|HUP|INT run|question}
WHEN=${3:?usage: $0 <bin dir> TERM|HUP|INT run|question}
E2E_PROGRAM=zelksibo
E2E_COM=5
E2E_TITLE="ZELK-SIBO Access"
. "$(dirname "$0")/e2e_helpers.sh"

start_with_simulated_recorder sibo 7.05 25.3 40
keys_to "$E2E_TITLE" ctrl+g
three_lines() { [ "$(grep -ac '7.05               25.3' localfile.txt)" -ge 3 ]; }
wait_for 40 three_lines || fail "too few data lines before the signal"
case "$WHEN" in
run) ;;
question)
    keys_to "$E2E_TITLE" ctrl+s
    wait_for 10 has_window "Save Chart" || fail "no save question"
    sleep 3
    ;;
*) fail "unknown moment $WHEN" ;;
esac
logged=$(grep -ac '7.05               25.3' localfile.txt)
kill -"$SIGNAL" "$APP_PID"
expect_exit_zero

has_window "Save Plot Data" && fail "a file dialog after the signal"
# The readings, whatever the file is called now, and the history line that
# says where.
kept=$(ls localfile*.txt 2>/dev/null)
[ "$(echo "$kept" | grep -c .)" -eq 1 ] || fail "readings on disk: \"$kept\""
for f in $kept; do
    [ "$(grep -ac '^[0-9]*/[0-9]* [0-9:]*     7.05               25.3'$'\r''$' "$f")" -ge "$logged" ] \
        || fail "lines lost in $f"
    check hist.dat "The chart data of the run is kept in $WORK/$f." "hist.dat"
done
grep -q "Chart data saved successfully!" hist.dat && fail "hist.dat: a save"

finish
