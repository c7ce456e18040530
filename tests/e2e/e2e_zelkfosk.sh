#!/usr/bin/env bash
# End-to-end: the built zelkfosk under an X server against the unitsim
# command, driven by its keyboard shortcuts. Run under xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelkfosk.sh <build>/bin
# The program starts before the recorder is plugged in (its port error is
# answered with Enter), FIND finds it (Ctrl+I), GO asks for the log file
# (Ctrl+G, the path typed into the file dialog), STOP ends the run (Ctrl+S)
# and Alt+Q quits. Then the wire, hist.dat, the log and the settings store
# are checked.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=$(cd "${1:?usage: e2e_zelkfosk.sh <bin dir>}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zelkfosk-e2e-XXXXXX")
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/korvo"
cd "$WORK"
unset QT_QPA_PLATFORM KORVO_UI_DIR
COM=3
SIM_PID=""
APP_PID=""
failures=0

. "$HERE/e2e_lib.sh"

# The settings store: the eight values, so the program starts without its
# "defaults" warning and listens on COM3.
cat > "$XDG_CONFIG_HOME/korvo/system.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Korvo\ZELK Access\FOSK]
"COM"=dword:00000003
"LOGTF"=dword:00000001
"CHRTT"=dword:0000003c
"HIST"=dword:00000000
"SOUND"=dword:00000000
"MAXIMIZE"=dword:00000000
"PEN1COLOR"=dword:00ff0000
"PEN2COLOR"=dword:000000ff
REG

"$BIN/zelkfosk" > app.out 2>&1 &
APP_PID=$!

# Splash, then the port error: the recorder is not plugged in yet.
wait_for 20 has_window "Error" || fail "no port error popup"
keys_to "Error" Return
wait_for 5 has_window "ZELK-FOSK Access" || fail "no main window"

# Plug the recorder in and FIND it.
"$BIN/unitsim" --com $COM --trace --temp 21.5 --hum 40 > sim.out 2> sim.log < /dev/null &
SIM_PID=$!
wait_for 5 grep -q "^com=$COM" sim.out || fail "unitsim did not attach"
keys_to "ZELK-FOSK Access" ctrl+i
wait_for 15 grep -q " rx ah" sim.log || fail "FIND: no handshake and reading on the wire"
sleep 1

# GO: the log file dialog, answered with a path.
keys_to "ZELK-FOSK Access" ctrl+g
wait_for 10 has_window "Save Plot Data" || fail "no log file dialog"
sleep 0.5
keys_to "Save Plot Data" ctrl+a
xdotool type --delay 20 "$WORK/run.log"
xdotool key Return
wait_for 15 grep -q "21.5" run.log || fail "no data line in the log"
sleep 6

# STOP, then quit.
keys_to "ZELK-FOSK Access" ctrl+s
sleep 2
stop_requests=$(lines sim.log " rx a[th]")
sleep 2.5
after_requests=$(lines sim.log " rx a[th]")
keys_to "ZELK-FOSK Access" alt+q
for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$APP_PID" 2>/dev/null; then
    fail "the program did not quit"
else
    wait "$APP_PID"
    rc=$?
    APP_PID=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
fi

# The wire: the handshake, then the run's requests, none after STOP.
check sim.log " rx sv" "wire"
check sim.log " rx ma35" "wire"
[ "$(lines sim.log ' rx ah')" -ge 4 ] || fail "wire: too few humidity requests"
[ "$after_requests" -le $((stop_requests + 1)) ] || fail "wire: requests after STOP"
# The event history.
check hist.dat "ERR" "hist.dat: the port error"
check hist.dat "Program started!" "hist.dat"
check hist.dat "Monitoring started, at humidity: 40% Temperature: 21.5" "hist.dat"
check hist.dat "Monitoring stopped!" "hist.dat"
# The chart log: header with both times, data lines.
check run.log "Report: ZELK-FOSK Chart Data" "log"
check run.log "Log start time:" "log"
grep -qE "Log end time: +[A-Z][a-z]{2} " run.log || fail "log: no end time"
[ "$(lines run.log '21.5')" -ge 2 ] || fail "log: too few data lines"
# The settings store, written again at quit.
check "$XDG_CONFIG_HOME/korvo/system.reg" '"COM"=dword:00000003' "settings"

if [ "$failures" -ne 0 ]; then
    echo "--- sim.log (tail)"; tail -20 sim.log
    echo "--- app.out"; cat app.out
    echo "--- hist.dat"; cat -v hist.dat 2>/dev/null | tail -20
    echo "--- run.log"; head -20 run.log 2>/dev/null
    exit 1
fi
echo "e2e passed"
