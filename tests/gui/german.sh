#!/usr/bin/env bash
# The real program under LANG=de_DE.UTF-8, given a file on its command line:
# the file opens into the first document, the Tip of the Day and the menus
# speak German, and Datei > Beenden, reached by its German keys, ends it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import
program=${1:?usage: german.sh PLINDER [SCREENSHOT_DIR]}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home
file="$GUI_HOME/einstellungen.cfg"
printf 'farbe=blau\n' >"$file"
GUI_LANG=de_DE.UTF-8 gui_start_app "$program" "$file"

win=$(gui_wait_window '^Plinder')
tip=$(gui_wait_window '^Tipp des Tages$')
gui_keys "$tip" Escape
gui_wait_gone '^Tipp des Tages$'

title=$(xdotool getwindowname "$win")
[ "$title" = "Plinder - [$file]" ] || gui_fail "title was '$title'"

# A new document is named in German.
title_is() { [ "$(xdotool getwindowname "$win")" = "$1" ]; }
gui_keys "$win" ctrl+n
gui_wait_for 5 title_is "Plinder - [Dokument 2]" ||
  gui_fail "after Ctrl+N the title was '$(xdotool getwindowname "$win")'"

# Datei > Beenden by their German keys: English menus have no D menu.
gui_keys "$win" alt+d
gui_wait_for 10 gui_menu_open || gui_fail "no menu opened with alt+d"
gui_screenshot "$shots/german-menu.png"
xdotool key b
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
echo "PASS: German tip, title and menus; the file from the command line opened"
