#!/usr/bin/env bash
# The real program in a real X server: it starts, opens a second document
# with Ctrl+N, and File > Exit through the keyboard ends it with exit code 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import
program=${1:?usage: startup.sh PLINDER [SCREENSHOT_DIR]}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home
gui_start_app "$program"

win=$(gui_wait_window '^Plinder')
title=$(xdotool getwindowname "$win")
[ "$title" = "Plinder - [Document 1]" ] || gui_fail "first title was '$title'"

# The Tip of the Day greets a first run; left open it would keep the program
# running after File > Exit.
gui_dismiss_tip

title_is() { [ "$(xdotool getwindowname "$win")" = "$1" ]; }
gui_keys "$win" ctrl+n
gui_wait_for 5 title_is "Plinder - [Document 2]" ||
  gui_fail "after Ctrl+N the title was '$(xdotool getwindowname "$win")'"
gui_screenshot "$shots/startup.png"

gui_exit_cleanly
echo "PASS: started, Ctrl+N opened Document 2, File > Exit ended with 0"
