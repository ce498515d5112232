#!/usr/bin/env bash
# Tile Vertical and Tile Horizontal from a maximised document in the real
# program: three documents share the workspace in three equal columns or
# bands once everything has settled, none covering another (measured as the
# white editor areas along a line across the workspace).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import convert od
program=${1:?usage: tiles.sh PLINDER SCREENSHOT_DIR}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home

start() {
  gui_start_plinder "$program"
}

finish() {
  gui_exit_cleanly
}

# runs SHOT AXIS AT: the lengths of the white runs (20 pixels or more: no
# frame highlight) along one line of the screenshot: a row (AXIS x) or a
# column (AXIS y) at AT.
runs() {
  local geometry
  if [ "$2" = x ]; then geometry="${ww}x1+${ox}+$3"; else geometry="1x${workspace_h}+$3+${top}"; fi
  convert "$1" -crop "$geometry" +repage -fill black +opaque white -colorspace gray -depth 8 gray:- |
    od -An -v -tu1 -w1 | awk '$1 == 255 {n++; next} n >= 20 {print n} {n = 0} END {if (n >= 20) print n}'
}

# tile NAME MENU_KEY AXIS: three documents, tiled from the third one
# maximised; three runs of nearly one length, each under half the line.
tile() {
  local name=$1 key=$2 axis=$3 at length list i n=0 min=100000 max=0 r
  start
  read -r ox oy ww wh < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width/{w=$2} /^ *Height/{h=$2} END{print x, y, w, h}')
  top=$((oy + 70)) workspace_h=$((wh - 100))
  gui_keys "$win" ctrl+n ctrl+n
  gui_wait_window '^Plinder - \[Document 3\]$' >/dev/null
  gui_menu "$win" alt+w "$key"
  gui_wait_window '^Plinder$' >/dev/null
  if [ "$axis" = x ]; then at=$((top + workspace_h / 2)) length=$ww; else at=$((ox + ww / 2)) length=$workspace_h; fi
  # Long enough for anything queued to have run; the picture must then hold.
  for i in $(seq 1 20); do
    sleep 0.1
    gui_screenshot "$shots/$name.png"
    list=$(runs "$shots/$name.png" "$axis" "$at" | tr '\n' ' ')
  done
  echo "$name: white runs of $list along $length pixels"
  for r in $list; do
    n=$((n + 1)); [ "$r" -lt "$min" ] && min=$r; [ "$r" -gt "$max" ] && max=$r
  done
  [ "$n" = 3 ] || gui_fail "$name: $n editor areas across the workspace, expected 3 ($list)"
  [ $((max - min)) -le 3 ] || gui_fail "$name: unequal tiles ($list)"
  [ "$max" -lt $((length / 2)) ] || gui_fail "$name: a tile covers half the workspace ($list)"
  finish
}

tile tile-vertical v x
tile tile-horizontal h y
echo "PASS: tiles from a maximised document share the workspace equally"
