#!/usr/bin/env bash
# End-to-end: zelksibo's menus by mouse, with (E2E_WINDOW_MANAGER=openbox) or without a
# window manager: a click on Help, then on About, opens the about box; its
# OK closes it; then View, History shows the history panel. The menu bar
# must take the clicks beside the title banner that runs along the top of
# the main window. Run under xvfb-run:
#   [E2E_WINDOW_MANAGER=openbox] xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/e2e_zelksibo_menus.sh <build>/bin
E2E_PROGRAM=zelksibo
E2E_COM=5
E2E_TITLE="ZELK-SIBO Access"
. "$(dirname "$0")/e2e_helpers.sh"

start_with_simulated_recorder sibo 7.05 25.3 40

click_widget "menu:Help" "$E2E_TITLE"
wait_for 5 widget_visible "menu:About" || fail "menu by mouse: Help did not open"
click_widget "menu:About"
wait_for 10 widget_visible ABOUT_OK || fail "menu by mouse: no about box"
click_widget ABOUT_OK
click_widget "menu:View" "$E2E_TITLE"
wait_for 5 widget_visible "menu:History" || fail "menu by mouse: View did not open"
click_widget "menu:History"
wait_for 5 widget_visible HISTORY_LIST || fail "menu by mouse: no history panel"

keys_to "$E2E_TITLE" alt+q
expect_exit_zero "quit"
finish
