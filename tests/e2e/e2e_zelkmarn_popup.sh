#!/usr/bin/env bash
# End-to-end: the settings dialog of the built zelkmarn takes typing again
# after the service password popup, ended by Cancel and by the right password
# with OK. Against the unitsim command playing the thermocouple recorder,
# with real mouse clicks and keys (xdotool) as a person uses the dialog:
# Settings (Alt+T), the Service page, type a new upper pen top, "Calibration...",
# Cancel, type the upper pen top again; "Calibration...", the password, OK,
# type a new lower pen top; Rescale, Yes. The wire must carry the values typed
# after the popups. Run under xvfb-run, bare or with a window manager:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkmarn_popup.sh <build>/bin
#   E2E_WINDOW_MANAGER=openbox xvfb-run -a ... tests/e2e/e2e_zelkmarn_popup.sh <build>/bin
E2E_PROGRAM=zelkmarn
E2E_COM=6
E2E_TITLE="ZELK-MARN Access"
. "$(dirname "$0")/e2e_helpers.sh"

# Places in the settings window and the password popup (from the panel
# files, ui/zelkmarn-settings.ui and ui/zelkmarn.ui).
SERVICE_TAB="173 22"
UPPER_TOP="65 80"
LOWER_TOP="65 135"
RESCALE="77 175"
CALIBRATION="341 185"
CANCEL="387 388"
PASSWORD_ENTRY="150 55"
PASSWORD_OK="100 108"
PASSWORD_CANCEL="200 108"

# Clicks at x y in the window with that title.
click_in() {
    local w
    w=$(window_named "$1")
    [ -n "$w" ] || { fail "no window \"$1\" to click in"; return 1; }
    xdotool mousemove --window "$w" $2 click 1
    sleep 0.3
}
# Clicks into a field of the window and types over its text.
type_into() {
    click_in "$1" "$2" || return 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$3"
    sleep 0.3
}

start_with_simulated_recorder marn 234 91 30

keys_to "$E2E_TITLE" alt+t
wait_for 10 has_window "Settings" || fail "no settings dialog"
sleep 0.5
click_in Settings "$SERVICE_TAB"
type_into Settings "$UPPER_TOP" 250

# The password popup, cancelled; the pen top again.
click_in Settings "$CALIBRATION"
wait_for 5 has_window "Service Password" || fail "no password popup"
sleep 0.5
click_in "Service Password" "$PASSWORD_CANCEL"
wait_for 5 eval '! has_window "Service Password"' || fail "Cancel left the password popup"
type_into Settings "$UPPER_TOP" 222

# The password popup, the right password and OK; the lower pen top.
click_in Settings "$CALIBRATION"
wait_for 5 has_window "Service Password" || fail "no password popup (second time)"
sleep 0.5
type_into "Service Password" "$PASSWORD_ENTRY" mivora
click_in "Service Password" "$PASSWORD_OK"
wait_for 5 eval '! has_window "Service Password"' || fail "the right password left the popup open"
type_into Settings "$LOWER_TOP" 111

# Rescale sends what the fields hold, then reads the pens back twice.
pens_read=$(lines sim.log " rx ps")
click_in Settings "$RESCALE"
wait_for 5 has_window "Rescale Pen" || fail "no rescale question"
keys_to "Rescale Pen" Return
wait_for 10 grep -q " rx plb" sim.log || fail "the rescale sent nothing"
wait_for 25 eval '[ "$(lines sim.log " rx ps")" -ge $((pens_read + 2)) ]' || fail "the rescale did not end"
sleep 2
click_in Settings "$CANCEL"
wait_for 5 eval '! has_window Settings' || fail "Cancel left the settings dialog open"
keys_to "$E2E_TITLE" alt+q
expect_exit_zero

check sim.log " rx put222" "wire: the upper pen top typed after the cancelled popup"
check sim.log " rx plt111" "wire: the lower pen top typed after the password"
grep -q " rx put250" sim.log && fail "wire: the first upper pen top was sent"
check hist.dat "upper pen top 222" "hist.dat"

finish
