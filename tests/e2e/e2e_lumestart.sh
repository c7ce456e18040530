#!/usr/bin/env bash
# End-to-end: the built lumestart under an X server, against a stand-in
# set-up program under a drive root of its own ($KORVO_DRIVE_ROOT). Run under
# xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_lumestart.sh <build>/bin
# Install (Alt+I) starts the stand-in; while it runs neither Install nor
# Cancel does anything; once it has ended Cancel (Alt+C) ends the program
# with 0. A second run without the set-up program shows the error popup.
E2E_PROGRAM=lumestart
. "$(dirname "$0")/e2e_helpers.sh"
. "$E2E_DIR/e2e_lumestart_standin.sh"

"$BIN/lumestart" > app.out 2>&1 &
APP_PID=$!
wait_for 15 has_window "$TITLE" || fail "no launcher window"
keys_to "$TITLE" alt+i
wait_for 5 grep -q started "$KORVO_DRIVE_ROOT/lumetra/starts" || fail "Install did not start the set-up program"

# While it runs: neither button reacts.
keys_to "$TITLE" alt+c
sleep 1
running || fail "Cancel ended the program while the set-up program ran"
keys_to "$TITLE" alt+i
sleep 1
[ "$(grep -c started "$KORVO_DRIVE_ROOT/lumetra/starts")" -eq 1 ] || fail "Install started a second set-up program"

# The set-up program ends; Install is dimmed now, Cancel ends the launcher.
touch "$KORVO_DRIVE_ROOT/lumetra/release"
wait_for 5 grep -q ended "$KORVO_DRIVE_ROOT/lumetra/starts" || fail "the set-up program did not end"
sleep 0.5
keys_to "$TITLE" alt+i
sleep 0.5
[ "$(grep -c started "$KORVO_DRIVE_ROOT/lumetra/starts")" -eq 1 ] || fail "Install worked after the set-up program had ended"
keys_to "$TITLE" alt+c
expect_exit_zero "after the set-up program"

# No set-up program: the error popup, then Cancel.
rm -rf "$KORVO_DRIVE_ROOT/lumetra"
"$BIN/lumestart" > app2.out 2>&1 &
APP_PID=$!
wait_for 15 has_window "$TITLE" || fail "no launcher window (second run)"
keys_to "$TITLE" alt+i
wait_for 5 has_window "Error" || fail "no error popup for a missing folder"
keys_to "Error" Return
sleep 0.5
has_window "Error" && fail "the error popup stayed"
keys_to "$TITLE" alt+c
expect_exit_zero "after the error"

finish
