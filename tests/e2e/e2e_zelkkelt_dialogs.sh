#!/usr/bin/env bash
# End-to-end: the built zelkkelt driven with the mouse and the keyboard,
# with (E2E_WINDOW_MANAGER=openbox) or without a window manager. Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkkelt_dialogs.sh <build>/bin
# The settings dialog: both unit texts typed, the input type chosen with the
# arrow keys, the service page's process ranges typed (a bad pair: the
# "Error" popup, then the typing goes on below it), OK and the power-cycle
# popup. The password from the Service menu by mouse dims its menu entry.
# The end: SIGTERM while a question (Rescale Pen) is open. The wire,
# hist.dat, the settings store and the window are checked.
E2E_PROGRAM=zelkkelt
E2E_COM=4
E2E_TITLE="ZELK-KELT Access"
E2E_SIM_ARGS="--input-type 3"
. "$(dirname "$0")/e2e_helpers.sh"

# Channel 1 spans 4.0 to 20.0 mA, channel 2 0.0 to 200.0 bar.
start_with_simulated_recorder kelt 50 45.5 30 \
    '"PROCLOWER"=dword:00000028' '"PROCUPPER"=dword:000000c8' \
    '"PROCLOWER2"=dword:00000000' '"PROCUPPER2"=dword:000007d0' \
    '"UNIT1"="mA"' '"UNIT2"="bar"'
STORE="$XDG_CONFIG_HOME/korvo/system.reg"
expect_value PANEL_TEMP_UNIT mA "start: channel-1 unit"

# ---- The settings dialog ----
click_widget PANEL_SETTINGS "$E2E_TITLE"
wait_for 10 widget_visible SETTINGS_OK || fail "no settings dialog"
type_into GENTAB_UNIT1 "psi"; keys Tab
type_into GENTAB_UNIT2 "deg C (outlet)"; keys Tab
# The input type: the recorder reported a current input (4 - 20mA); one
# item up with the arrow keys.
expect_value GENTAB_INPUT "4 - 20mA" "input type at opening"
click_widget GENTAB_INPUT
keys Up Return
expect_value GENTAB_INPUT "0 - 20mA" "input type by the arrow keys"

# Service page: the process ranges; a bad pair first.
click_widget SETTINGS_TAB#tab2
wait_for 5 widget_visible SCALETAB_PROCUPPER1 || fail "settings: the service page did not come"
type_into SCALETAB_PROCUPPER1 15; keys Tab
type_into SCALETAB_PROCLOWER1 14.8; keys Tab
answer_popup Error OK 2
type_into SCALETAB_PROCLOWER1 2.5; keys Tab
type_into SCALETAB_PROCUPPER2 150; keys Tab
type_into SCALETAB_PROCLOWER2 10; keys Tab
sleep 0.5
has_window Error && { fail "good ranges raised the popup"; keys_to Error Return; }
expect_value SCALETAB_PROCUPPER1 15.0 "typed process upper"
expect_value SCALETAB_PROCLOWER1 2.5 "typed process lower"
click_widget SETTINGS_OK
answer_popup Settings OK
wait_for 10 eval '! widget_visible SETTINGS_OK' || fail "settings: OK did not close the dialog"
expect_value PANEL_TEMP_UNIT psi "main window: channel-1 unit after OK"
expect_value PANEL_HUM_UNIT "deg C (outlet)" "main window: channel-2 unit after OK"

# The password from the Service menu, by mouse; its entry is dimmed then.
click_widget "menu:Service" "$E2E_TITLE"
click_widget "menu:Password..."
wait_for 10 widget_visible PASSWORD_ENTRY || fail "no password popup"
type_into PASSWORD_ENTRY quelim
click_widget PASSWORD_OK
wait_for 5 eval '! widget_visible PASSWORD_ENTRY' || { fail "password: the popup stayed"; click_widget PASSWORD_CANCEL; }
click_widget "menu:Service" "$E2E_TITLE"
sleep 0.3
fresh_dump
[ "$(widget_row "menu:Password..." | cut -f8)" = 0 ] || fail "password: the menu entry is not dimmed"
keys Escape

# The end: a question open (Rescale Pen), then SIGTERM.
click_widget PANEL_SETTINGS "$E2E_TITLE"
wait_for 10 widget_visible SETTINGS_OK || fail "no settings dialog (second opening)"
click_widget SETTINGS_TAB#tab2
click_widget SCALETAB_RESCALE
wait_for 10 popup_shown "Rescale Pen" Yes || fail "no rescale question"
sleep 1
kill -TERM "$APP_PID"
expect_exit_zero "SIGTERM with a question open"

# The wire: the input type, no rescale after the question was dropped.
check sim.log " rx ip4" "wire: input type"
grep -q " rx put" sim.log && fail "wire: a rescale after SIGTERM"
# The event history.
check hist.dat "Global channel 2 units: deg C (outlet)" "hist.dat"
check hist.dat "Global channel 1 units: psi" "hist.dat"
check hist.dat "Global input type change: 4" "hist.dat"
# The settings store, written at the signal's quit: ranges in tenths, units.
check "$STORE" '"PROCUPPER"=dword:00000096' "settings"
check "$STORE" '"PROCLOWER"=dword:00000019' "settings"
check "$STORE" '"PROCUPPER2"=dword:000005dc' "settings"
check "$STORE" '"PROCLOWER2"=dword:00000064' "settings"
check "$STORE" '"UNIT1"="psi"' "settings"
check "$STORE" '"UNIT2"="deg C (outlet)"' "settings"

finish
