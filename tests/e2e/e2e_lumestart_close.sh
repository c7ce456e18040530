#!/usr/bin/env bash
# End-to-end: the close box of the built lumestart, under a window manager
# that sends the close request as its close box does (wmctrl -c). Idle, the
# close ends the program with 0, as Cancel does; while the set-up program
# (a stand-in under $KORVO_DRIVE_ROOT) runs it does nothing, as Cancel then;
# once that has ended it ends the program. Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_lumestart_close.sh <build>/bin
E2E_PROGRAM=lumestart
E2E_WINDOW_MANAGER=${E2E_WINDOW_MANAGER:-openbox}
. "$(dirname "$0")/e2e_helpers.sh"
. "$E2E_DIR/e2e_lumestart_standin.sh"

close_window() { wmctrl -F -c "$TITLE" || fail "wmctrl could not close \"$TITLE\""; }
# A launcher that did not quit is ended before the next start.
end_left_over() {
    [ -n "$APP_PID" ] || return 0
    kill -KILL "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=""
}

# Idle: the close box ends the program.
"$BIN/lumestart" > app.out 2>&1 &
APP_PID=$!
wait_for 15 has_window "$TITLE" || fail "no launcher window"
sleep 0.5
close_window
expect_exit_zero "closed while idle"
end_left_over

# While the set-up program runs: nothing; after it has ended: the end.
"$BIN/lumestart" > app2.out 2>&1 &
APP_PID=$!
wait_for 15 has_window "$TITLE" || fail "no launcher window (second run)"
keys_to "$TITLE" alt+i
wait_for 5 grep -q started "$KORVO_DRIVE_ROOT/lumetra/starts" || fail "Install did not start the set-up program"
close_window
sleep 1
running || fail "the close box ended the program while the set-up program ran"
has_window "$TITLE" || fail "the window went while the set-up program ran"
touch "$KORVO_DRIVE_ROOT/lumetra/release"
wait_for 5 grep -q ended "$KORVO_DRIVE_ROOT/lumetra/starts" || fail "the set-up program did not end"
sleep 0.5
close_window
expect_exit_zero "closed after the set-up program"

finish
