#!/usr/bin/env bash
# Document windows in the real program keep a usable normal size: a restored
# maximised document, cascaded documents, and a minimised one restored after
# Arrange Icons each show an editor of several lines, at least half the
# workspace each way (measured as the white editor area on screenshots).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import convert
program=${1:?usage: windows.sh PLINDER SCREENSHOT_DIR}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home
# start: runs the program and waits for its first, maximised, document.
start() {
  gui_start_plinder "$program"
}

# finish: File > Exit, which must end the program cleanly.
finish() {
  gui_exit_cleanly
}

start
read -r ox oy ww wh < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /^ *Width/{w=$2} /^ *Height/{h=$2} END{print x, y, w, h}')

# The workspace: below the menu bar and toolbar, above the status bar.
top=$((oy + 70)) bottom=$((oy + wh - 30))
workspace_w=$ww workspace_h=$((bottom - top))

# white_box SHOT: width and height of the white (editor) pixels in the workspace.
white_box() {
  convert "$1" -crop "${ww}x${workspace_h}+${ox}+${top}" +repage -fill black +opaque white -trim \
    -format '%w %h\n' info:
}

# expect_usable NAME: screenshot NAME.png and check the editor area on it,
# polling while the window system catches up.
expect_usable() {
  local w=0 h=0 i
  for i in $(seq 1 50); do
    gui_screenshot "$shots/$1.png"
    read -r w h < <(white_box "$shots/$1.png")
    [ "$w" -ge $((workspace_w / 2)) ] && [ "$h" -ge $((workspace_h / 2)) ] && [ "$w" -lt "$workspace_w" ] && break
    sleep 0.1
  done
  echo "$1: editor area ${w}x${h} in a ${workspace_w}x${workspace_h} workspace"
  [ "$w" -ge $((workspace_w / 2)) ] && [ "$h" -ge $((workspace_h / 2)) ] ||
    gui_fail "$1: editor area ${w}x${h}, less than half of ${workspace_w}x${workspace_h}"
  [ "$w" -lt "$workspace_w" ] || gui_fail "$1: the document still fills the workspace"
}

# The maximised document's buttons, in the menu bar's right corner.
restore_x=$((ox + ww - 32)) minimise_x=$((ox + ww - 52)) corner_y=$((oy + 9))

# 1. Restore the maximised document.
xdotool mousemove "$restore_x" "$corner_y" click 1
gui_wait_window '^Plinder$' >/dev/null
expect_usable restored
finish

# 2. Three documents (each opens maximised), then Window > Cascade.
start
gui_keys "$win" ctrl+n ctrl+n
gui_wait_window '^Plinder - \[Document 3\]$' >/dev/null
gui_menu "$win" alt+w c
gui_wait_window '^Plinder$' >/dev/null
expect_usable cascaded
finish

# 3. The maximised document minimised to an icon, Arrange Icons, then the
# icon restored by a double click.
start
xdotool mousemove "$minimise_x" "$corner_y" click 1
gui_wait_window '^Plinder$' >/dev/null
gui_menu "$win" alt+w a
gui_screenshot "$shots/icons.png"
xdotool mousemove $((ox + 60)) $((bottom - 10)) click --repeat 2 --delay 120 1
expect_usable icon-restored
finish

echo "PASS: restored, cascaded and un-minimised documents show a usable editor"
