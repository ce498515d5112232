#!/usr/bin/env bash
# The real program under Xvfb: File > Exit with typed, unsaved text asks
# "Save changes to Document 1?"; Cancel keeps the program and the text,
# Discard ends it with exit code 0, Save writes the file through the Save
# dialog and then ends it. Edit > Undo from the menu undoes typing.
# Usage: unsaved_changes.sh PLINDER RTF_TEXT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 rtf_text=$2 source_dir=$3 shots=${4:-}
. "$source_dir/tests/gui/lib.sh"
gui_need xclip
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_unsaved_changes-failure.png"
trap gui_cleanup EXIT

# The question box bears the application title alone.
question='^Plinder$'

# start: the program with Document 1 active and the Tip of the Day gone; the
# main window's id in `main`. Not in $(...): the program must be our child.
start() {
  gui_start_app "$plinder"
  gui_dismiss_tip
  main=$(gui_wait_window '^Plinder - \[Document 1\]$')
}

# has_title WINDOW TITLE: true when the window has exactly that title.
has_title() {
  [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]
}

# wait_title WINDOW TITLE: polls until the window has exactly that title.
wait_title() {
  gui_wait_for 10 has_title "$1" "$2" ||
    gui_fail "title is '$(xdotool getwindowname "$1" 2>/dev/null)', not '$2'"
}

# clipboard_is TEXT: true when the clipboard holds exactly TEXT.
clipboard_is() {
  [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

# editor_text WINDOW: the active document's text, through Ctrl+A, Ctrl+C and
# our reader (Copy puts RTF markup on the clipboard).
editor_text() {
  printf 'nothing copied' | xclip -selection clipboard
  gui_keys "$1" ctrl+a ctrl+c
  gui_wait_for 5 eval '! clipboard_is "nothing copied"' || gui_fail "nothing was copied"
  xclip -o -selection clipboard >"$work/clip.rtf"
  "$rtf_text" "$work/clip.rtf"
}

# exit_menu WINDOW: File > Exit through the keyboard.
exit_menu() {
  gui_menu "$1" alt+f x
}

gui_start_xvfb
gui_start_wm
gui_private_home

# Cancel keeps everything; Discard then ends the program.
start
xdotool windowactivate --sync "$main"
gui_type "keep this text"
wait_title "$main" 'Plinder - [Document 1*]'
exit_menu "$main"
box=$(gui_wait_window "$question")
[ -n "$shots" ] && gui_screenshot "$shots/gui_unsaved_changes-question.png"
gui_keys "$box" Escape
gui_wait_gone "$question"
kill -0 "$GUI_APP_PID" 2>/dev/null || gui_fail "Cancel ended the program"
wait_title "$main" 'Plinder - [Document 1*]'
text=$(editor_text "$main")
[ "$text" = "keep this text" ] || gui_fail "after Cancel the text is '$text'"
exit_menu "$main"
box=$(gui_wait_window "$question")
gui_keys "$box" d
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "Discard: exit code $GUI_APP_RC"

# Save asks for a name (the document is untitled), writes the file, then ends.
saved="$work/typed text.cfg"
start
xdotool windowactivate --sync "$main"
gui_type "saved on exit"
wait_title "$main" 'Plinder - [Document 1*]'
exit_menu "$main"
box=$(gui_wait_window "$question")
gui_keys "$box" s
dialog=$(gui_wait_window '^Save$')
gui_keys "$dialog" ctrl+a
gui_type "$saved"
gui_keys "$dialog" Return
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "Save: exit code $GUI_APP_RC"
[ -s "$saved" ] || gui_fail "Save wrote nothing to $saved"
text=$("$rtf_text" "$saved")
[ "$text" = "saved on exit" ] || gui_fail "the saved file holds '$text'"

# Edit > Undo from the menu undoes the last typing, and undone back to the
# start the document is unmodified again: Exit asks nothing.
start
xdotool windowactivate --sync "$main"
gui_type "first"
xdotool key --delay 80 Home
gui_type "second "
wait_title "$main" 'Plinder - [Document 1*]'
gui_menu "$main" alt+e u
text=$(editor_text "$main")
[ "$text" = "first" ] || gui_fail "after one Undo the text is '$text'"
gui_menu "$main" alt+e u
wait_title "$main" 'Plinder - [Document 1]'
[ -n "$shots" ] && gui_screenshot "$shots/gui_unsaved_changes-undone.png"
exit_menu "$main"
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "Exit after Undo: exit code $GUI_APP_RC"

echo "PASS: Exit asks; Cancel keeps the text, Discard ends with 0, Save writes and ends; Edit > Undo undoes typing"
