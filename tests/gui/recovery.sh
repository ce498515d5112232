#!/usr/bin/env bash
# The real program under Xvfb, killed with unsaved work: an untitled
# document and an opened file are typed into, the program is killed once
# their recovery copies are written, and the next start restores both, every
# character, modified; Save then writes the opened file. Discard leaves
# nothing for the start after; Exit answering Discard leaves no copy; and a
# second instance running beside the first is not offered its copies.
# Usage: recovery.sh PLINDER RTF_TEXT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 rtf_text=$2 source_dir=$3 shots=${4:-}
. "$source_dir/tests/gui/lib.sh"
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_recovery-failure.png"
trap gui_cleanup EXIT

gui_start_xvfb
gui_start_wm
gui_private_home
# Nothing of the user's own is read or written.
export XDG_DATA_HOME="$GUI_HOME/.local/share" XDG_STATE_HOME="$GUI_HOME/.local/state"
recovery="$XDG_DATA_HOME/Plinder/recovery"
file="$work/opened.cfg"
printf '{\\rtf1\\ansi original}\n' >"$file"
recover_title='^Recover Documents$'

copy_count() { find "$recovery" -maxdepth 1 -name '*.rtf' 2>/dev/null | wc -l; }
copies_are() { [ "$(copy_count)" -eq "$1" ]; }
# copy_holds TEXT: one of the copies reads back as exactly TEXT.
copy_holds() {
  local c
  for c in "$recovery"/*.rtf; do
    [ -e "$c" ] && [ "$("$rtf_text" "$c")" = "$1" ] && return 0
  done
  return 1
}
copy_texts() { local c; for c in "$recovery"/*.rtf; do [ -e "$c" ] && echo "[$("$rtf_text" "$c")]"; done; }
file_is() { [ "$("$rtf_text" "$file")" = "$1" ]; }
kill_hard() {
  kill -9 "$GUI_APP_PID"
  wait "$GUI_APP_PID" 2>/dev/null || true
  GUI_APP_PID=
}
# no_recover_window PID: the instance shows no restore window in 3 s.
no_recover_window() {
  sleep 3
  ! xdotool search --all --onlyvisible --pid "$1" --name "$recover_title" >/dev/null 2>&1
}

# Two instances at once: the second is not offered the first one's copy,
# and the copy stays the first one's.
gui_start_plinder "$plinder"
first=$GUI_APP_PID
gui_type "first instance"
gui_wait_for 20 copies_are 1 || gui_fail "no copy of the first instance's document"
gui_start_app "$plinder"
second=$GUI_APP_PID
gui_wait_for 20 eval 'xdotool search --all --onlyvisible --pid "$second" --name "^Tip of the Day$"' ||
  gui_fail "the second instance did not start"
no_recover_window "$second" || gui_fail "the second instance offered the first one's copy"
kill "$second"
wait "$second" 2>/dev/null || true
copies_are 1 || gui_fail "the first instance's copy went: $(copy_count)"
GUI_APP_PID=$first
gui_exit_discarding "$win"
copies_are 0 || gui_fail "Exit answering Discard left $(copy_count) copies"
# The second instance wrote nothing and took no lock; the first took both along.
[ -z "$(ls -A "$recovery")" ] || gui_fail "Exit left files behind: $(ls -A "$recovery")"

# Killed with an opened file and an untitled document typed into.
gui_start_app "$plinder" "$file"
gui_dismiss_tip
win=$(gui_wait_window 'opened\.cfg')
gui_keys "$win" ctrl+Home
gui_type "edited "
gui_keys "$win" ctrl+n
gui_wait_window '\[Document 2\]$' >/dev/null
gui_type "never saved: {braces} \\backslash"
gui_wait_for 30 copies_are 2 || gui_fail "copies not written: $(copy_count)"
gui_wait_for 10 copy_holds 'never saved: {braces} \backslash' || gui_fail "the untitled document's copy: $(copy_texts)"
gui_wait_for 10 copy_holds 'edited original' || gui_fail "the opened file's copy: $(copy_texts)"
kill_hard

# Restored: both back, modified, with every character.
gui_start_app "$plinder"
gui_dismiss_tip
box=$(gui_wait_window "$recover_title")
[ -z "$shots" ] || gui_shot_settled "$box" "$shots/gui_recovery-window.png"
gui_keys "$box" alt+r
gui_wait_gone "$recover_title"
win=$(gui_wait_window 'opened\.cfg\*')
gui_keys "$win" ctrl+Tab
gui_wait_window '\[Document 1\*\]' >/dev/null || gui_fail "the untitled document did not come back"
gui_wait_for 10 copy_holds 'never saved: {braces} \backslash' || gui_fail "the restored untitled text differs: $(copy_texts)"
gui_wait_for 10 copy_holds 'edited original' || gui_fail "the restored file's text differs: $(copy_texts)"
gui_keys "$win" ctrl+Tab
gui_wait_window 'opened\.cfg\*' >/dev/null
gui_menu "$win" alt+f s
gui_wait_for 10 file_is 'edited original' || gui_fail "Save did not write the restored file: $("$rtf_text" "$file")"
gui_wait_window 'opened\.cfg\]' >/dev/null
gui_wait_for 10 copies_are 1 || gui_fail "the saved document's copy stayed"
kill_hard

# Discard: nothing is offered at the next start.
gui_start_app "$plinder"
gui_dismiss_tip
box=$(gui_wait_window "$recover_title")
gui_keys "$box" alt+d
gui_answer_box '^Plinder$' alt+y
gui_wait_gone "$recover_title"
copies_are 0 || gui_fail "Discard left $(copy_count) copies"
win=$(gui_wait_window '^Plinder - \[Document 1\]$')
gui_exit_cleanly
gui_start_plinder "$plinder"
no_recover_window "$GUI_APP_PID" || gui_fail "a restore window after Discard"
gui_exit_cleanly
[ -z "$(ls -A "$recovery")" ] || gui_fail "a clean exit left files: $(ls -A "$recovery")"
echo "PASS: unsaved work came back after a kill, and nothing stayed after Discard or Exit"
