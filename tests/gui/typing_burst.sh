#!/usr/bin/env bash
# Keys sent with no pause between them (one xdotool run, no delay) arrive
# whole and in order, capitals, a Return and a Left key among them; Undo
# takes back what was typed after the caret moved, as for single keys.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import xclip
program=${1:?usage: typing_burst.sh PLINDER SCREENSHOT_DIR}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home
GUI_WORK=$(mktemp -d)
GUI_FAILURE_SHOT="$shots/typing_burst-failure.png"
gui_start_plinder "$program"

# document_is TEXT: the whole document, read through the primary selection.
document_is() {
  printf '%s' "$1" >"$GUI_WORK/expected"
  xdotool key ctrl+a
  xclip -o -selection primary >"$GUI_WORK/primary" 2>/dev/null && cmp -s "$GUI_WORK/expected" "$GUI_WORK/primary"
}

# keysyms TEXT: the key names that type TEXT.
keysyms() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      ' ') echo space ;; '=') echo equal ;; ',') echo comma ;; '.') echo period ;;
      ';') echo semicolon ;; '!') echo exclam ;; *) echo "$c" ;;
    esac
  done
}

xdotool windowactivate --sync "$win"
# One xdotool run: no pause between the keys.
# shellcheck disable=SC2046
xdotool key --delay 0 $(keysyms "Port = 8080, Host = Example.org; timeout 30") Return \
  $(keysyms "retry = 5x") Left exclam
expected=$(printf 'Port = 8080, Host = Example.org; timeout 30\nretry = 5!x')
gui_wait_for 10 document_is "$expected" ||
  gui_fail "the document holds '$(cat "$GUI_WORK/primary")', not '$expected'"
gui_screenshot "$shots/typing_burst.png"

gui_keys "$win" ctrl+z
gui_wait_for 10 document_is "${expected%!x}x" || gui_fail "undo left '$(cat "$GUI_WORK/primary")'"

gui_exit_discarding "$win"
echo "PASS: keys typed at once arrived whole and in order, and undo took them back as typing"
