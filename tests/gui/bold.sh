#!/usr/bin/env bash
# The real toolbar: type text, select it with the keyboard, click "Bold", and
# the text is bold (read back from the RTF that Copy puts on the clipboard);
# Ctrl+B then makes it plain again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import xclip
program=${1:?usage: bold.sh PLINDER SCREENSHOT_DIR RTFDUMP}
shots=${2:-.}
rtfdump=${3:?rtfdump}

gui_start_xvfb
gui_start_wm
gui_private_home
gui_start_app "$program"

gui_dismiss_tip
win=$(gui_wait_window '^Plinder - \[Document 1\]$')

xdotool windowactivate --sync "$win"
gui_type "hello world"
xdotool key --delay 80 shift+Home

# "Bold" is the eighth 25-pixel button of the toolbar under the menu bar.
origin=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
read -r ox oy <<<"$origin"
xdotool mousemove $((ox + 190)) $((oy + 34)) click 1

# The program handles the click before the keys that follow it.
gui_keys "$win" ctrl+c
rtf_on_clipboard() {
  xclip -o -selection clipboard >"$GUI_HOME/clip.rtf" && head -c 5 "$GUI_HOME/clip.rtf" | grep -q '{\\rtf'
}
gui_wait_for 10 rtf_on_clipboard || gui_fail "the clipboard holds no RTF: $(head -c 80 "$GUI_HOME/clip.rtf")"
gui_screenshot "$shots/bold.png"
json=$("$rtfdump" "$GUI_HOME/clip.rtf")
echo "$json"
echo "$json" | grep -q '"text": *"hello world", *"b": *true' || gui_fail "the copied text is not bold"

# Ctrl+B in the editor takes it off again, as a second click would.
gui_keys "$win" ctrl+b ctrl+c
copied_plain() {
  rtf_on_clipboard && "$rtfdump" "$GUI_HOME/clip.rtf" | grep -q '"text": *"hello world"' &&
    ! "$rtfdump" "$GUI_HOME/clip.rtf" | grep -q '"b": *true'
}
gui_wait_for 10 copied_plain || gui_fail "Ctrl+B did not make the text plain: $("$rtfdump" "$GUI_HOME/clip.rtf")"

gui_menu "$win" alt+f x
# The typed text is unsaved: Exit asks, and Discard ends the program.
box=$(gui_wait_window '^Plinder$')
gui_keys "$box" d
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
echo "PASS: Bold on the real toolbar made the selected text bold, and Ctrl+B made it plain again"
