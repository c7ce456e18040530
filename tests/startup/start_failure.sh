#!/usr/bin/env bash
# A program whose panel definitions are missing ends at once with -1 (exit
# code 255), shows nothing and does not crash: run from a folder of its own
# (a link to the built program) with no ui folder beside it, then with a ui
# folder that holds the program's panel file but no history panel file.
#   tests/startup/start_failure.sh <build>/bin <program>
set -u
BIN=$(cd "${1:?usage: $0 <bin dir> <program>}" && pwd)
PROGRAM=${2:?usage: $0 <bin dir> <program>}
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/$PROGRAM-startfail-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset KORVO_UI_DIR
failures=0

# The program, linked (or copied) into a folder of its own, so that it looks
# for its panel files there.
mkdir -p "$WORK/app"
ln "$BIN/$PROGRAM" "$WORK/app/$PROGRAM" 2>/dev/null || cp "$BIN/$PROGRAM" "$WORK/app/$PROGRAM"
cd "$WORK/app" || exit 2

expect_minus_one() { # expect_minus_one <what>
    timeout 30 "./$PROGRAM" > "$WORK/out" 2>&1
    local rc=$?
    if [ "$rc" -ne 255 ]; then
        echo "FAIL: $1: exit code $rc (expected 255)"
        [ "$rc" -gt 128 ] && [ "$rc" -ne 255 ] && echo "      (signal $((rc - 128)))"
        cat "$WORK/out"
        failures=$((failures + 1))
    fi
}

expect_minus_one "no ui folder"
if [ "$PROGRAM" != lumestart ]; then
    mkdir ui
    cp "$SOURCE/ui/$PROGRAM".ui ui/
    cp "$SOURCE/ui/$PROGRAM"-*.ui ui/ 2>/dev/null
    expect_minus_one "the panel file without the history panel file"
else
    mkdir ui
    cp "$SOURCE/ui/history.ui" ui/
    expect_minus_one "a ui folder without the panel file"
fi

[ "$failures" -eq 0 ] && echo "start failures passed"
exit $((failures != 0))
