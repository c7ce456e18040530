#!/usr/bin/env bash
# End-to-end: the built zelksibo driven with the mouse and the keyboard,
# with (E2E_WINDOW_MANAGER=openbox) or without a window manager. Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelksibo_dialogs.sh <build>/bin
# The settings dialog's service page: "Calibrate..." opens the password
# popup (answered after a few seconds); the dialog below takes typing again:
# a pH offset of 0.25 typed and stored; channel 2 chosen with the arrow keys
# switches the point texts, its high point set and the calibration stored.
# OK, then the Help menu by keyboard (About). Quit through the close box (with
# a window manager) or the Quit button. The wire, hist.dat and the window
# are checked.
E2E_PROGRAM=zelksibo
E2E_COM=5
E2E_TITLE="ZELK-SIBO Access"
E2E_SIM_ARGS="--offset -15"
. "$(dirname "$0")/e2e_helpers.sh"

start_with_simulated_recorder sibo 7.05 25.3 40

click_widget PANEL_SETTINGS "$E2E_TITLE"
wait_for 15 widget_visible SETTINGS_OK || fail "no settings dialog"
click_widget SETTINGS_TAB#tab2
wait_for 5 widget_visible SCALETAB_CALPASS || fail "settings: the service page did not come"
expect_value SCALETAB_OFFSETTEXT "-0.15" "offset display at opening"
expect_dimmed SCALETAB_OFFSET "before the password"

# The password popup, answered late; then the dialog takes typing again.
click_widget SCALETAB_CALPASS
wait_for 10 widget_visible PASSWORD_ENTRY || fail "no password popup"
sleep 3
type_into PASSWORD_ENTRY tesko
click_widget PASSWORD_OK
wait_for 5 eval '! widget_visible PASSWORD_ENTRY' || { fail "password: the popup stayed"; click_widget PASSWORD_CANCEL; }
expect_undimmed SCALETAB_OFFSET "after the password"
expect_dimmed SCALETAB_CALPASS "after the password"

# The pH offset: typed, committed, stored.
type_into SCALETAB_OFFSET 0.25; keys Tab
expect_value SCALETAB_OFFSET 0.25 "typing in the dialog after the password popup"
click_widget SCALETAB_OFFSETSAVE
answer_popup Settings OK
expect_value SCALETAB_OFFSETTEXT 0.25 "offset display after the store"
expect_value SCALETAB_OFFSET 0.00 "offset entry after the store"

# Calibration of channel 2: the ring by the arrow keys, the high point, the
# store.
expect_value SCALETAB_HIGHTEXT "(7pH @ 25°C)" "high-point text, channel 1"
click_widget SCALETAB_CALCHANNEL
keys Down Return
expect_value SCALETAB_CALCHANNEL "2 (Temperature)" "calibration channel by the arrow keys"
expect_value SCALETAB_HIGHTEXT "(80°C @ 130.9 ohms)" "high-point text, channel 2"
expect_value SCALETAB_LOWTEXT "(20°C @ 107.8 ohms)" "low-point text, channel 2"
click_widget SCALETAB_CALHIGH
answer_popup Settings OK
click_widget SCALETAB_CALSAVE
answer_popup Settings OK
click_widget SETTINGS_OK
wait_for 10 eval '! widget_visible SETTINGS_OK' || fail "settings: OK did not close the dialog"

# The Help menu by keyboard: About (e2e_zelksibo_menus.sh opens it by mouse).
keys_to "$E2E_TITLE" alt+h
sleep 0.5
keys a
wait_for 10 widget_visible ABOUT_OK || fail "menu by keyboard: no about box"
expect_value ABOUT_TITLE "TELMARIS® ZELK-SIBO Access" "about box"
click_widget ABOUT_OK

close_box "$E2E_TITLE" || click_widget PANEL_QUIT "$E2E_TITLE"
expect_exit_zero "quit"

# The wire: the offset set, then read back; channel 2's calibration, then
# the offset reset and read.
offset=$(grep -oE " rx of-?[0-9]+$" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$offset" = "of25 " ] || fail "offset: wire was \"$offset\""
grep -A2 " rx of25$" sim.log | grep -q " rx ofc$" || fail "offset: not read back after the store"
cal=$(grep -oE " rx (i[12][ulc][0-9]*|ofd)$" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$cal" = "i2u80 i2c ofd " ] || fail "calibration: wire was \"$cal\""
# The event history.
check hist.dat "Offset saved successfully." "hist.dat"
check hist.dat "High point calibration set." "hist.dat"
check hist.dat "Calibration saved successfully." "hist.dat"

finish
