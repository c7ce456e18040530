#!/usr/bin/env bash
# End-to-end: the built zelkmarn driven with the mouse and the keyboard,
# with (E2E_WINDOW_MANAGER=openbox) or without a window manager. Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkmarn_dialogs.sh <build>/bin
# The View menu by keyboard (Alt+V, H) shows the history panel. The
# settings dialog's service page: "Calibration..." opens the password popup;
# the password typed unlocks the calibration controls, and the dialog below
# takes typing again; channel 2 chosen with the mouse; high point, low
# point and save, each answered; then a new thermocouple type chosen with
# the arrow keys: the question answered Yes after a few seconds applies
# and closes the dialog. Quit through the close box (with a window manager)
# or the Quit button. The wire, hist.dat and the window are checked.
E2E_PROGRAM=zelkmarn
E2E_COM=6
E2E_TITLE="ZELK-MARN Access"
E2E_SIM_ARGS="--input-type 1"
. "$(dirname "$0")/e2e_helpers.sh"

start_with_simulated_recorder marn 234 91 30

# The View menu by keyboard; Hide puts the history panel away again.
keys_to "$E2E_TITLE" alt+v
sleep 0.5
keys h
wait_for 5 widget_visible HISTORY_LIST || fail "menu by keyboard: no history panel"
click_widget HISTORY_HIDE
wait_for 5 eval '! widget_visible HISTORY_LIST' || fail "history: Hide did not hide it"

click_widget PANEL_SETTINGS "$E2E_TITLE"
wait_for 15 widget_visible SETTINGS_OK || fail "no settings dialog"
click_widget SETTINGS_TAB#tab2
wait_for 5 widget_visible SCALETAB_CALPASS || fail "settings: the service page did not come"
expect_value SCALETAB_TCTYPE "Type J" "thermocouple type at opening"
expect_value SCALETAB_HIGHLABEL "High point (500F):" "high-point label"
expect_dimmed SCALETAB_CALCHANNEL "before the password"
expect_dimmed SCALETAB_CALHIGH "before the password"

# The password popup over the dialog; then the dialog takes typing again.
click_widget SCALETAB_CALPASS
wait_for 10 widget_visible PASSWORD_ENTRY || fail "no password popup"
type_into PASSWORD_ENTRY mivora
click_widget PASSWORD_OK
wait_for 5 eval '! widget_visible PASSWORD_ENTRY' || { fail "password: the popup stayed"; click_widget PASSWORD_CANCEL; }
expect_undimmed SCALETAB_CALCHANNEL "after the password"
expect_undimmed SCALETAB_CALHIGH "after the password"
expect_dimmed SCALETAB_CALPASS "after the password"
type_into SCALETAB_UPPERTOP 110; keys Tab
expect_value SCALETAB_UPPERTOP 110 "typing in the dialog after the password popup"

# Channel 2, the two points and the save.
choose_with_mouse SCALETAB_CALCHANNEL "Channel 2"
expect_value SCALETAB_CALCHANNEL "Channel 2" "calibration channel by mouse"
click_widget SCALETAB_CALHIGH
answer_popup Settings OK
click_widget SCALETAB_CALLOW
answer_popup Settings OK
click_widget SCALETAB_CALSAVE
answer_popup Settings OK

# A new thermocouple type with the arrow keys: the question, answered late.
click_widget SCALETAB_TCTYPE
keys Down Return
answer_popup Settings Yes 3
answer_popup Settings OK
wait_for 10 eval '! widget_visible SETTINGS_OK' || fail "the type question did not close the dialog"

close_box "$E2E_TITLE" || click_widget PANEL_QUIT "$E2E_TITLE"
expect_exit_zero "quit"

# The wire: channel 2's calibration with the type's high point, the type.
cal=$(grep -oE " rx (i[12][ulc][0-9]*|it[0-9]+)$" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$cal" = "i2u500 i2l100 i2c it2 " ] || fail "calibration: wire was \"$cal\""
# The event history.
check hist.dat "High point calibration set." "hist.dat"
check hist.dat "Low point calibration set." "hist.dat"
check hist.dat "Calibration saved." "hist.dat"
check hist.dat "Global input type change: 2" "hist.dat"

finish
