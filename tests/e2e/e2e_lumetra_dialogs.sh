#!/usr/bin/env bash
# End-to-end: the built lumetra driven with the mouse and the keyboard,
# with (E2E_WINDOW_MANAGER=openbox) or without a window manager, against the unitsim command
# playing a wireless transmitter. Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_lumetra_dialogs.sh <build>/bin
# The unit parameters typed (a destination of 0: the broadcast question,
# answered No after a few seconds, puts the old value back) and a frequency
# chosen with the mouse; the settings dialog's unit ring by the arrow keys
# and OK; Program, and Read clicked while programming runs: Read is dimmed
# then and the wire carries only the values typed. Quit through the close
# box (with a window manager) or the Quit button. The wire, hist.dat, the
# settings store and the window are checked.
E2E_PROGRAM=lumetra
. "$(dirname "$0")/e2e_helpers.sh"

MAIN="LUMETRA Configurator - [Transmitter]"
write_lumetra_settings

plug_in_recorder --unit transmitter --sid 21 --did 5 --chn 187 --itx 2 \
    --temp 72.5 --hum 41 --restart 1
"$BIN/lumetra" > app.out 2>&1 &
APP_PID=$!
is_main() { fresh_dump && [ -n "$(widget_row window "$MAIN")" ]; }
wait_for 25 is_main || fail "no main window titled for a transmitter"
wait_for 5 grep -q " rx rd" sim.log || fail "start-up: no reading on the wire"
expect_value PANEL_SID 21 "start: source identifier"

# The parameters: typed, the broadcast question refused, a frequency by mouse.
type_into PANEL_SID 33 "$MAIN"; keys Tab
type_into PANEL_DID 0 "$MAIN"; keys Tab
answer_popup Warning No 3
expect_value PANEL_DID 5 "broadcast refused: the destination back"
type_into PANEL_DID 7 "$MAIN"; keys Tab
choose_with_mouse PANEL_FREQ "920.037231 MHz" "$MAIN"
expect_value PANEL_FREQ "920.037231 MHz" "frequency by mouse"
type_into PANEL_ITX 8 "$MAIN"; keys Tab

# The settings dialog: the temperature unit by the arrow keys, OK.
click_widget PANEL_SETTINGS "$MAIN"
wait_for 10 widget_visible SETTINGS_OK || fail "no settings dialog"
expect_value SETTINGS_TEMPUNIT Fahrenheit "settings: unit at opening"
click_widget SETTINGS_TEMPUNIT
keys Down Return
expect_value SETTINGS_TEMPUNIT Celsius "settings: unit by the arrow keys"
click_widget SETTINGS_OK
wait_for 10 eval '! widget_visible SETTINGS_OK' || fail "settings: OK did not close the dialog"
expect_value PANEL_TEMP_UNIT "°C" "main window: unit after OK"
expect_value PANEL_TEMP 22.5 "main window: the temperature in Celsius"

# Program; Read clicked while it runs.
vr_before=$(lines sim.log " rx vr")
click_widget PANEL_PROGRAM "$MAIN"
wait_for 5 grep -q " rx si" sim.log || fail "program: nothing on the wire"
expect_dimmed PANEL_READ "while programming" "$MAIN"
expect_dimmed PANEL_RUN "while programming" "$MAIN"
click_widget PANEL_READ "$MAIN"
wait_for 10 grep -q " rx ch" sim.log || fail "program: no channel on the wire"
sleep 1
expect_undimmed PANEL_READ "after programming" "$MAIN"
expect_undimmed PANEL_PROGRAM "after programming" "$MAIN"

close_box "$MAIN" || click_widget PANEL_QUIT "$MAIN"
expect_exit_zero "quit"

# The wire: the values typed, in order, and no reading in between.
programmed=$(grep -oE " rx (si|di|tx|ch)[0-9-]+" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$programmed" = "si33 di7 tx4 ch207 " ] || fail "program: wire was \"$programmed\""
sed -n '/ rx si33/,/ rx ch207/p' sim.log | grep -qE " rx (vr|rd)$" && fail "program: a Read ran inside it"
# The event log and the settings store.
check hist.dat "Program started!" "hist.dat"
[ "$(lines hist.dat 'WARN')" -eq 0 ] || fail "hist.dat: a warning"
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000003' "settings"

finish
