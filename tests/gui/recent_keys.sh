#!/usr/bin/env bash
# The real program under Xvfb, driven by the usual keys alone: Ctrl+S on an
# untitled document asks for a name, Ctrl+A selects everything, Ctrl+Z,
# Ctrl+Y and Ctrl+Shift+Z undo and redo one step each, Ctrl+O and Ctrl+P
# open their dialogs, F10 opens the menu, Ctrl+Q asks about unsaved work.
# Then a restart: the file saved last is on top of File > Recent Files and
# reopens from there; the same menu in German. No key may be claimed twice
# (Qt says "Ambiguous shortcut" and runs neither).
# Usage: recent_keys.sh PLINDER RTF_TEXT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 rtf_text=$2 source_dir=$3 shots=${4:-}
. "$source_dir/tests/gui/lib.sh"
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_recent_keys-failure.png"
trap gui_cleanup EXIT
first="$work/first.cfg"
second="$work/second & more.cfg"
log="$work/stderr"

gui_start_xvfb
gui_start_wm
gui_private_home
gui_start_app "$plinder" 2>"$log"
gui_dismiss_tip
win=$(gui_wait_window '^Plinder - \[Document 1\]$')

# answer_file TITLE PATH: types the path into the file dialog and accepts.
answer_file() {
  local dialog
  dialog=$(gui_wait_window "$1")
  gui_keys "$dialog" ctrl+a
  gui_type "$2"
  gui_keys "$dialog" Return
  gui_wait_gone "$1"
}
# saved_as PATH TEXT: the file holds exactly TEXT, once Save has written it.
saved_text_is() { [ "$("$rtf_text" "$1" 2>/dev/null)" = "$2" ]; }
expect_saved() {
  gui_wait_for 10 saved_text_is "$1" "$2" ||
    gui_fail "$(basename "$1") holds [$("$rtf_text" "$1" 2>&1)], not [$2]"
}

# Ctrl+S on an untitled document: the Save dialog; the document stays
# untitled, so the next Ctrl+S asks again.
gui_keys "$win" ctrl+End
gui_type "alpha"
gui_keys "$win" ctrl+s
answer_file '^Save$' "$first"
expect_saved "$first" "alpha"

gui_menu "$win" alt+f a
answer_file '^Save As$' "$second"
gui_wait_window '^Plinder - \[.*second & more\.cfg\]$' >/dev/null

# Ctrl+A selects all the text: typing replaces it. Ctrl+S now saves in place.
gui_keys "$win" ctrl+a
gui_type "beta"
gui_keys "$win" ctrl+s
expect_saved "$second" "beta"

# One step each way: typing, undone, redone by both redo keys.
gui_keys "$win" ctrl+End
gui_type " gamma"
gui_keys "$win" ctrl+z ctrl+s
expect_saved "$second" "beta"
gui_keys "$win" ctrl+y ctrl+s
expect_saved "$second" "beta gamma"
gui_keys "$win" ctrl+z ctrl+shift+z ctrl+s
expect_saved "$second" "beta gamma"
# Two back, one forward: a key run twice would be back at "beta gamma".
gui_keys "$win" ctrl+z ctrl+z ctrl+y ctrl+s
expect_saved "$second" "beta"

# Ctrl+O and Ctrl+P open their dialogs; cancelled, they change nothing.
gui_keys "$win" ctrl+o
gui_answer_box '^Open$' Escape
gui_keys "$win" ctrl+p
gui_answer_box '^Print' Escape

# F10 opens the first menu; Escape twice leaves it.
gui_keys "$win" F10
gui_wait_for 10 gui_menu_open || gui_fail "F10 opened no menu"
[ -z "$shots" ] || gui_screenshot "$shots/gui_recent_keys-f10.png"
xdotool key Escape Escape
gui_wait_for 10 eval '! gui_menu_open' || gui_fail "the menu stayed open"

# Ctrl+Q with unsaved work asks; Cancel keeps everything, Discard ends.
gui_keys "$win" ctrl+End
gui_type " delta"
gui_keys "$win" ctrl+q
gui_answer_box '^Plinder$' Escape
kill -0 "$GUI_APP_PID" || gui_fail "Cancel on Ctrl+Q ended the program"
gui_keys "$win" ctrl+q
gui_answer_box '^Plinder$' d
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
expect_saved "$second" "beta"
if grep -i 'ambiguous' "$log"; then
  gui_fail "a key is bound twice"
fi

# menus_shown N: at least N menus of the program are on screen.
menus_shown() {
  local w n=0
  for w in $(xdotool search --onlyvisible --pid "$GUI_APP_PID" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && n=$((n + 1))
  done
  [ "$n" -ge "$1" ]
}
# open_recent_menu MENU_KEY SUBMENU_KEY SHOT: the File menu and its recent
# files, pictured once both are drawn.
open_recent_menu() {
  gui_keys "$win" "$1"
  gui_wait_for 10 menus_shown 1 || gui_fail "no menu opened with $1"
  xdotool key "$2"
  gui_wait_for 10 menus_shown 2 || gui_fail "no submenu opened with $2"
  sleep 0.3 # drawn
  [ -z "$shots" ] || gui_screenshot "$shots/$3"
}

# After a restart the list is still there, newest first; its first item
# reopens the file saved last.
gui_start_app "$plinder" 2>>"$log"
gui_dismiss_tip
win=$(gui_wait_window '^Plinder - \[Document 1\]$')
open_recent_menu alt+f r recent-en.png
xdotool key 1
gui_wait_window '^Plinder - \[.*second & more\.cfg\]$' >/dev/null
[ -z "$shots" ] || gui_screenshot "$shots/gui_recent_keys-reopened.png"
gui_exit_cleanly

# The same menu in German, reached by its German keys.
GUI_LANG=de_DE.UTF-8 gui_start_app "$plinder" 2>>"$log"
tip=$(gui_wait_window '^Tipp des Tages$')
gui_keys "$tip" Escape
gui_wait_gone '^Tipp des Tages$'
win=$(gui_wait_window '^Plinder - \[Dokument 1\]$')
open_recent_menu alt+d z recent-de.png
xdotool key Escape Escape
gui_menu "$win" alt+d b
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
if grep -i 'ambiguous' "$log"; then
  gui_fail "a key is bound twice"
fi
echo "PASS: every key ran its command once; the recent list survived a restart"
