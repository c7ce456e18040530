#!/usr/bin/env bash
# End-to-end: the built lumestart driven with the mouse, with (E2E_WINDOW_MANAGER=openbox) or
# without a window manager, against a stand-in set-up program under a drive
# root of its own ($KORVO_DRIVE_ROOT). Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_lumestart_dialogs.sh <build>/bin
# Install clicked starts the stand-in; Cancel clicked while it runs does
# nothing; once it has ended Install is dimmed, and the close box (with a
# window manager; Cancel without one) ends the program with 0. A second run
# without the set-up program: the error popup, answered after a few
# seconds; Install again gives it again; then the close box or Cancel.
E2E_PROGRAM=lumestart
. "$(dirname "$0")/e2e_helpers.sh"
. "$E2E_DIR/e2e_lumestart_standin.sh"
starts() { grep -c started "$KORVO_DRIVE_ROOT/lumetra/starts" 2>/dev/null || echo 0; }

"$BIN/lumestart" > app.out 2>&1 &
APP_PID=$!
wait_for 15 has_window "$TITLE" || fail "no launcher window"
click_widget PANEL_INSTALL "$TITLE"
wait_for 5 grep -q started "$KORVO_DRIVE_ROOT/lumetra/starts" || fail "Install did not start the set-up program"
click_widget PANEL_CANCEL "$TITLE"
sleep 1
running || fail "Cancel ended the program while the set-up program ran"
click_widget PANEL_INSTALL "$TITLE"
sleep 1
[ "$(starts)" -eq 1 ] || fail "Install started a second set-up program"

touch "$KORVO_DRIVE_ROOT/lumetra/release"
wait_for 5 grep -q ended "$KORVO_DRIVE_ROOT/lumetra/starts" || fail "the set-up program did not end"
ended_dimmed() { ! widget_enabled PANEL_INSTALL "$TITLE"; }
wait_for 5 ended_dimmed || fail "Install not dimmed after the set-up program"
close_box "$TITLE" || click_widget PANEL_CANCEL "$TITLE"
expect_exit_zero "after the set-up program"

# No set-up program: the error popup, answered late, twice.
rm -rf "$KORVO_DRIVE_ROOT/lumetra"
"$BIN/lumestart" > app2.out 2>&1 &
APP_PID=$!
wait_for 15 has_window "$TITLE" || fail "no launcher window (second run)"
click_widget PANEL_INSTALL "$TITLE"
answer_popup Error OK 3
click_widget PANEL_INSTALL "$TITLE"
answer_popup Error OK
expect_undimmed PANEL_INSTALL "after a failed launch" "$TITLE"
close_box "$TITLE" || click_widget PANEL_CANCEL "$TITLE"
expect_exit_zero "after the error"

finish
