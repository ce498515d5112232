#!/usr/bin/env bash
# The real find bar: Ctrl+F and typing select the first match, Enter and F3
# move on (typing over the selection shows where it is), a text not found
# brings up no box, Ctrl+H and Replace All replace every match, and the
# saved file holds the result.
# Usage: find_replace.sh PLINDER RTF_TEXT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 rtf_text=$2 source_dir=$3 shots=${4:-}
. "$source_dir/tests/gui/lib.sh"
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_find_replace-failure.png"
trap gui_cleanup EXIT
saved="$work/found.cfg"

gui_start_xvfb
gui_start_wm
gui_private_home
gui_start_plinder "$plinder"

xdotool windowactivate --sync "$win"
gui_type "alpha beta alpha gamma alpha"
gui_keys "$win" ctrl+Home ctrl+f
gui_type "alpha"
# The first match is selected as the word is typed; Enter and F3 go to the
# second and the third; Escape gives the editor back its focus.
gui_keys "$win" Return F3 Escape
gui_type "Z"

# Nothing found shows in the bar: no box comes up.
gui_keys "$win" ctrl+f
gui_type "nowhere"
sleep 1
gui_visible '^Plinder$' && gui_fail "a box came up for a text not found"
[ -n "$shots" ] && gui_screenshot "$shots/gui_find_replace-not-found.png"

# Ctrl+H: the find field is selected, so typing replaces its text.
gui_keys "$win" ctrl+h
gui_type "alpha"
gui_keys "$win" alt+t
gui_type "omega"
gui_keys "$win" alt+l
[ -n "$shots" ] && gui_screenshot "$shots/gui_find_replace-replaced.png"
gui_keys "$win" Escape

gui_menu "$win" alt+f a
dialog=$(gui_wait_window '^Save As$')
gui_keys "$dialog" ctrl+a
gui_type "$saved"
gui_keys "$dialog" Return
gui_wait_gone '^Save As$'
gui_wait_for 10 test -s "$saved" || gui_fail "Save As wrote nothing to $saved"
text=$("$rtf_text" "$saved")
[ "$text" = "omega beta omega gamma Z" ] || gui_fail "the saved file holds '$text'"

gui_exit_cleanly
echo "PASS: Ctrl+F, Enter and F3 moved the selection; not found brought no box; Ctrl+H and Replace All replaced every match"
