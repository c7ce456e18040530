# The set-up that the end-to-end scripts share; sourced by them, with the
# folder of the built programs as $1. It makes a work folder with a settings
# store of its own (the eight values, COM3), starts zelkfosk, answers its
# port error (the recorder is not plugged in yet), plugs the recorder in
# (the unitsim command, reading 21.5 and 40) and FINDs it (Ctrl+I).
. "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"

write_settings FOSK

"$BIN/zelkfosk" > app.out 2>&1 &
APP_PID=$!

# Splash, then the port error: the recorder is not plugged in yet.
wait_for 20 has_window "Error" || fail "no port error popup"
keys_to "Error" Return
wait_for 5 has_window "ZELK-FOSK Access" || fail "no main window"

# Plug the recorder in and FIND it.
plug_in_recorder --temp 21.5 --hum 40
keys_to "ZELK-FOSK Access" ctrl+i
wait_for 15 grep -q " rx ah" sim.log || fail "FIND: no handshake and reading on the wire"
sleep 1
