#!/usr/bin/env bash
# Ctrl+F4 in the real program closes the active document window: a
# maximised one (another one takes its place in the title), then cascaded
# ones one by one until the workspace is empty.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import convert
program=${1:?usage: close_keys.sh PLINDER SCREENSHOT_DIR}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home

gui_start_plinder "$program"
read -r ox oy ww wh < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /^ *Width/{w=$2} /^ *Height/{h=$2} END{print x, y, w, h}')
top=$((oy + 70)) workspace_h=$((wh - 100))

# white SHOT: how many white (editor) pixels the workspace shows.
white() {
  convert "$1" -crop "${ww}x${workspace_h}+${ox}+${top}" +repage -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}

# 1. Three maximised documents; Ctrl+F4 closes Document 3, and another one
# shows maximised.
gui_keys "$win" ctrl+n ctrl+n
gui_wait_window '^Plinder - \[Document 3\]$' >/dev/null
gui_keys "$win" ctrl+F4
gui_wait_window '^Plinder - \[Document [12]\]$' 10 >/dev/null
gui_screenshot "$shots/close-maximised.png"

# 2. Cascaded: each Ctrl+F4 closes the active one; after two none is left.
gui_menu "$win" alt+w c
gui_wait_window '^Plinder$' >/dev/null
sleep 0.5
gui_screenshot "$shots/close-cascaded.png"
[ "$(white "$shots/close-cascaded.png")" -gt 0 ] || gui_fail "no document shown after Cascade"
gui_keys "$win" ctrl+F4
sleep 0.5
gui_keys "$win" ctrl+F4
for i in $(seq 1 50); do
  gui_screenshot "$shots/close-cascaded-empty.png"
  [ "$(white "$shots/close-cascaded-empty.png")" = 0 ] && break
  sleep 0.1
done
left=$(white "$shots/close-cascaded-empty.png")
[ "$left" = 0 ] || gui_fail "after two Ctrl+F4 the workspace still shows $left editor pixels"

gui_exit_cleanly
echo "PASS: Ctrl+F4 closes maximised and cascaded document windows"
