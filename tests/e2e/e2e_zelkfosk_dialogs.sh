#!/usr/bin/env bash
# End-to-end: the built zelkfosk driven with the mouse and the keyboard as
# a technician drives it, under an X server with (E2E_WINDOW_MANAGER=openbox) or without a
# window manager. Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkfosk_dialogs.sh <build>/bin
# The menus by keyboard (Alt+H, A: the about box) and by mouse (View,
# History); the settings dialog: a ring item chosen with the mouse, the
# chart-time ring with the arrow keys, the tab pages clicked, manual chart
# bounds typed (a bad pair: the "Error" popup, answered late, then typing
# goes on), the pen scales typed with Enter moving on (a bad bottom: the
# popup, the bottom corrected), Rescale and Calibrate confirmed, OK. Then
# quit through the close box (with a window manager) or the Quit button.
# The wire, hist.dat, the settings store and the window are checked.
E2E_PROGRAM=zelkfosk
E2E_TITLE="ZELK-FOSK Access"
E2E_SIM_ARGS="--homing 1 --pens 120,0,120,0"
. "$(dirname "$0")/e2e_helpers.sh"

start_with_simulated_recorder fosk 21.5 40 20
expect_value PANEL_GO GO "start" "$E2E_TITLE"

# The help menu by keyboard: Alt+H, then A for About.
keys_to "$E2E_TITLE" alt+h
sleep 0.5
keys a
wait_for 10 has_window "About" || fail "menu by keyboard: no about box"
grep -q "ABOUT_FIRMWARE.*Firmware Info: ZELK FOSK" "$E2E_DUMP" || fresh_dump
expect_value ABOUT_VERSION "Software Version: 1_2_2" "about box"
click_widget ABOUT_OK
wait_for 5 eval '! has_window About' || fail "about box: OK did not close it"

# The view menu by mouse: View, then History; Hide closes it again.
click_widget "menu:View" "$E2E_TITLE"
click_widget "menu:History"
wait_for 5 widget_visible HISTORY_LIST || fail "menu by mouse: no history panel"
click_widget HISTORY_HIDE
wait_for 5 eval '! widget_visible HISTORY_LIST' || fail "history: Hide did not hide it"

# ---- The settings dialog ----
click_widget PANEL_SETTINGS "$E2E_TITLE"
wait_for 10 widget_visible SETTINGS_OK || fail "no settings dialog"
# General page: the unit ring with the mouse, the sound box clicked.
choose_with_mouse GENTAB_TEMPUNIT Fahrenheit
expect_value GENTAB_TEMPUNIT Fahrenheit "settings: unit ring by mouse"
click_widget GENTAB_SOUND
expect_value GENTAB_SOUND 1 "settings: sound box"

# Chart page: the chart-time ring one item on with the arrow keys.
click_widget SETTINGS_TAB#tab1
wait_for 5 widget_visible CHARTTAB_TIME || fail "settings: the chart page did not come"
click_widget CHARTTAB_TIME
keys Down Return
expect_value CHARTTAB_TIME "1 Day" "settings: chart-time ring by keys"
expect_value CHARTTAB_TOTAL "Total Chart time: 1 Day" "settings: total text follows the ring"
# Manual bounds: auto-scale off, a bad pair, the popup answered late, then
# the upper bound typed right below it.
click_widget CHARTTAB_AUTOSCALE
expect_undimmed CHARTTAB_MIN1 "auto-scale off"
type_into CHARTTAB_MIN1 60; keys Tab
answer_popup Error OK 3
type_into CHARTTAB_MAX1 70.5; keys Tab
type_into CHARTTAB_MIN1 12.5; keys Tab
sleep 0.5
has_window Error && { fail "a good pair raised the popup"; keys_to Error Return; }
expect_value CHARTTAB_MIN1 12.5 "typed lower bound"
expect_value CHARTTAB_MAX1 70.5 "typed upper bound"

# Service page: the pen scales, Enter moving on from one to the next.
click_widget SETTINGS_TAB#tab2
wait_for 5 widget_visible SCALETAB_UPPERTOP || fail "settings: the service page did not come"
type_into SCALETAB_UPPERTOP 100; keys Return
# The focus is on the upper pen bottom now: a bottom above the top.
keys ctrl+a; xdotool type --delay 30 150; keys Return
answer_popup Error OK
expect_value SCALETAB_UPPERBOTTOM 99 "pen bottom corrected"
type_into SCALETAB_UPPERBOTTOM 10; keys Return
keys ctrl+a; xdotool type --delay 30 90; keys Return
keys ctrl+a; xdotool type --delay 30 5; keys Tab
expect_value SCALETAB_LOWERTOP 90 "lower pen top typed after Enter"
expect_value SCALETAB_LOWERBOTTOM 5 "lower pen bottom typed after Enter"
click_widget SCALETAB_RESCALE
answer_popup "Rescale Pen" Yes
wait_for 40 grep -q "Pen scaling changed" hist.dat || \
    wait_for 40 eval 'widget_enabled SCALETAB_RESCALE && [ "$(lines sim.log " rx ps")" -ge 3 ]' || \
    fail "rescale did not end"
sleep 2
# Humidity calibration values typed, Calibrate confirmed.
type_into SCALETAB_CAL33 34; keys Tab
type_into SCALETAB_CAL75 76; keys Tab
click_widget SCALETAB_CALSET
answer_popup Calibrate Yes
wait_for 20 grep -q " rx huh" sim.log || fail "calibrate: no high point on the wire"
sleep 3
click_widget SETTINGS_OK
wait_for 10 eval '! widget_visible SETTINGS_OK' || fail "settings: OK did not close the dialog"
expect_value PANEL_TOTAL "1 Day" "main window: total chart time after OK"

# Quit: the close box with a window manager, else the Quit button.
close_box "$E2E_TITLE" || click_widget PANEL_QUIT "$E2E_TITLE"
expect_exit_zero "quit"

# The wire: the pens as typed, in order, then homing; the calibration.
pens=$(grep -oE " rx (put|pub|plt|plb)[0-9]+| rx pr0" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$pens" = "put100 pub10 plt90 plb5 pr0 " ] || fail "rescale: wire was \"$pens\""
cal=$(grep -oE " rx (hc|hul[0-9]+|huh[0-9]+)$" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$cal" = "hc hul34 huh76 " ] || fail "calibrate: wire was \"$cal\""
# The event history.
check hist.dat "Pen scaling changed: upper pen top 100, bottom 10, and lower pen top 90, bottom 5" "hist.dat"
check hist.dat "Calibration parametrs changed: 34 at 33%RH and 76 at 75%RH" "hist.dat"
check hist.dat "Global chart time change to: 1 Hour/Div (24 Hour/Frame)" "hist.dat"
check hist.dat "Global sound enable change: ENABLED" "hist.dat"
check hist.dat "AutoScale is OFF!" "hist.dat"
# The settings store: the chart time and the sound as chosen.
check "$XDG_CONFIG_HOME/korvo/system.reg" '"CHRTT"=dword:00000018' "settings"
check "$XDG_CONFIG_HOME/korvo/system.reg" '"SOUND"=dword:00000001' "settings"

finish
