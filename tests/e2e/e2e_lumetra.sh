#!/usr/bin/env bash
# End-to-end: the built lumetra under an X server against the unitsim
# command playing a wireless transmitter, driven by its keyboard shortcuts.
# Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_lumetra.sh <build>/bin
# The transmitter is plugged in before the start: after the splash the
# configurator identifies and reads it. Live reading runs (Alt+R) and stops
# (Alt+S), the parameters are programmed (Alt+P), and Alt+Q quits. Then the
# wire, hist.dat and the settings store are checked.
E2E_PROGRAM=lumetra
. "$(dirname "$0")/e2e_helpers.sh"

MAIN="LUMETRA Configurator - \[Transmitter\]"

write_lumetra_settings

# A transmitter that reports an interval of 2: a live reading every 2 s.
plug_in_recorder --unit transmitter --sid 21 --did 5 --chn 187 --itx 2 \
    --temp 72.5 --hum 41 --restart 1

"$BIN/lumetra" > app.out 2>&1 &
APP_PID=$!

# Splash, then the identification and the first reading.
wait_for 25 has_window "$MAIN" || fail "no main window titled for a transmitter"
wait_for 5 grep -q " rx rd" sim.log || fail "start-up: no reading on the wire"
[ "$(lines sim.log ' rx vr')" -eq 1 ] || fail "start-up: not one identification"

# Live reading for a while, then Stop, pressed as a reading starts: the key
# comes while the program waits for the unit's answer, and takes effect
# when that wait is over (the readouts show the same values, so nothing else
# wakes the window then).
keys_to "$MAIN" alt+r
sleep 4.5
reads=$(lines sim.log " rx rd")
for _ in $(seq 500); do
    [ "$(lines sim.log " rx rd")" -gt "$reads" ] && break
    sleep 0.01
done
[ "$(lines sim.log " rx rd")" -gt "$reads" ] || fail "live reading: no reading to press Stop into"
xdotool key --clearmodifiers alt+s
sleep 1
run_reads=$(lines sim.log " rx rd")
[ "$run_reads" -ge 3 ] || fail "live reading: $run_reads readings on the wire"
sleep 2.5
[ "$(lines sim.log ' rx rd')" -eq "$run_reads" ] || fail "live reading: readings after Stop"

# Program the parameters the unit reported.
keys_to "$MAIN" alt+p
wait_for 10 grep -q " rx ch187" sim.log || fail "program: no channel on the wire"
sleep 0.5

keys_to "$MAIN" alt+q
expect_exit_zero

# The wire: programming in its order, the interval halved.
programmed=$(grep -oE " rx (si|di|tx|ch)[0-9-]+" sim.log | sed 's/^ rx //' | tr '\n' ' ')
[ "$programmed" = "si21 di5 tx1 ch187 " ] || fail "program: wire was \"$programmed\""
# The event log.
check hist.dat "Program started!" "hist.dat"
[ "$(lines hist.dat 'WARN')" -eq 0 ] || fail "hist.dat: a warning"
# The settings store: exactly the three values, written again at quit.
reg="$XDG_CONFIG_HOME/korvo/system.reg"
check "$reg" '"COM"=dword:00000003' "settings"
[ "$(sed -n '/LUMETRA\]/,/^\[/p' "$reg" | grep -c '=dword:')" -eq 3 ] || fail "settings: not three values"

finish
