#!/usr/bin/env bash
# The real program under Xvfb and a window manager: Help > About shows the
# version message first and the About window once it is closed; the About
# window is a utility window (no task bar button) placed where it belongs,
# a second Help > About brings the same one forward, it outlives the main
# window, and closing it ends the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
program=${1:?usage: about.sh PLINDER}

gui_start_xvfb
gui_start_wm
gui_private_home
# No registry hive: System Info says it is unavailable.
export PLINDER_REGISTRY_HIVE="$GUI_HOME/none.reg"
gui_start_app "$program"

main=$(gui_wait_window '^Plinder - ')
# A first run greets with the Tip of the Day, which would also keep the
# program running: close it.
tip=$(gui_wait_window '^Tip of the Day$')
gui_keys "$tip" alt+F4 # the window manager closes it politely
gui_wait_gone '^Tip of the Day$'

gui_menu "$main" alt+h a
box=$(gui_wait_window '^Plinder$')
if xdotool search --onlyvisible --name '^About Plinder$' >/dev/null 2>&1; then
  gui_fail "the About window showed before the message box was closed"
fi
gui_keys "$box" Return
about=$(gui_wait_window '^About Plinder$')

type=$(xprop -id "$about" _NET_WM_WINDOW_TYPE)
case "$type" in
  *_NET_WM_WINDOW_TYPE_UTILITY*) ;;
  *) gui_fail "About window type: $type" ;;
esac
transient=$(xprop -id "$about" WM_TRANSIENT_FOR)
case "$transient" in
  *"$(printf '0x%x' "$main")"*) gui_fail "About window is owned by the main window: $transient" ;;
esac
# Placed at 2340,1935 twips (156,129 pixels at 96 dpi); its size follows its
# texts (tst_about measures them), and the window manager may not change it.
geometry=$(xwininfo -id "$about")
echo "$geometry" | grep -q 'Absolute upper-left X:  156$' || gui_fail "About window position: $geometry"
echo "$geometry" | grep -q 'Absolute upper-left Y:  129$' || gui_fail "About window position: $geometry"
hints=$(xprop -id "$about" WM_NORMAL_HINTS)
min=$(echo "$hints" | sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p')
max=$(echo "$hints" | sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p')
[ -n "$min" ] && [ "$min" = "$max" ] || gui_fail "About window is resizable: $hints"

# Help > About again, with the main window in front: the same window comes
# forward, and no second one opens.
gui_menu "$main" alt+h a
box=$(gui_wait_window '^Plinder$')
gui_keys "$box" Return
about_active() { [ "$(xdotool getactivewindow)" = "$about" ]; }
gui_wait_for 5 about_active || gui_fail "the About window did not come forward"
count=$(xdotool search --onlyvisible --name '^About Plinder$' | wc -l)
[ "$count" = 1 ] || gui_fail "$count About windows"

# File > Exit closes the main window; the About window keeps the program alive.
gui_menu "$main" alt+f x
gui_wait_gone '^Plinder - '
# Still answering after the main window has gone: System Info (no hive here)
# says it is unavailable in a message box.
gui_keys "$about" alt+s
box=$(gui_wait_window '^Plinder$' 10)
gui_keys "$box" Return
gui_wait_gone '^Plinder$'
kill -0 "$GUI_APP_PID" 2>/dev/null || gui_fail "the program ended with the About window still open"
xdotool search --onlyvisible --name '^About Plinder$' >/dev/null || gui_fail "the About window closed with the main window"

gui_keys "$about" Escape
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
echo "PASS: message first, utility window at its place, outlives the main window, Esc ends the program"
