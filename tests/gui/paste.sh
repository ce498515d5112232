#!/usr/bin/env bash
# Paste in the real window: text another program put on the clipboard
# arrives whole, whatever its first character, through Ctrl+V, Edit > Paste
# and the middle button; real RTF arrives as its text. Selecting text offers
# its plain text in the primary selection (read back with xclip after
# Ctrl+A, which is also how the pasted document is compared), with the RTF
# beside it under text/rtf.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import xclip
program=${1:?usage: paste.sh PLINDER SCREENSHOT_DIR}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home
GUI_WORK=$(mktemp -d)
GUI_FAILURE_SHOT="$shots/paste-failure.png"
gui_start_plinder "$program"
read -r ox oy < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')

# primary_is FILE: the primary selection holds exactly the file's bytes.
primary_is() {
  xclip -o -selection primary >"$GUI_WORK/primary" 2>/dev/null && cmp -s "$1" "$GUI_WORK/primary"
}

# paste_case NAME ROUTE TEXT [EXPECTED]: an empty document, TEXT offered by
# xclip as UTF8_STRING, pasted by ROUTE (keys, menu, middle); the document
# is then EXPECTED (TEXT unless given) and the "#" typed after the paste.
paste_case() {
  local name=$1 route=$2
  printf '%s' "$3" >"$GUI_WORK/offered"
  printf '%s#' "${4-$3}" >"$GUI_WORK/expected"
  gui_keys "$win" ctrl+a Delete
  case $route in
    middle) xclip -selection primary -t UTF8_STRING -i "$GUI_WORK/offered" ;;
    *) xclip -selection clipboard -t UTF8_STRING -i "$GUI_WORK/offered" ;;
  esac
  case $route in
    keys) gui_keys "$win" ctrl+v ;;
    menu) gui_menu "$win" alt+e p ;;
    middle) xdotool mousemove $((ox + 200)) $((oy + 150)) click 2 ;;
  esac
  # The "#" comes from the keyboard, so the selection read back is the
  # program's own, not what xclip offered.
  gui_keys "$win" numbersign ctrl+a
  if ! gui_wait_for 20 primary_is "$GUI_WORK/expected"; then
    gui_fail "$name by $route: the document holds '$(head -c 200 "$GUI_WORK/primary")'"
  fi
  echo "ok: $name by $route"
}

quotes='“Hello,” she said — twice.'
paste_case quotes keys "$quotes"
gui_keys "$win" End
gui_screenshot "$shots/paste-quotes.png"
paste_case quotes menu "$quotes"
paste_case quotes middle "$quotes"
paste_case euro keys '€ 5 per month'
paste_case euro middle '€ 5 per month'
paste_case Cyrillic menu 'Привет мир, hello world'
paste_case emoji-first keys '😀 smile first'
paste_case emoji-first middle '😀 smile first'
paste_case CJK keys '日本語のテキスト and 中文'
paste_case Latin-1 keys 'Grüße, café'
paste_case not-RTF keys '{\Users\me} is a path'
paste_case RTF keys '{\rtf1\ansi {\b bold} text \u8364?}' 'bold text €'
paste_case RTF middle '{\rtf1\ansi {\b bold} text \u8364?}' 'bold text €'
big=$(for i in $(seq 1 20000); do printf '€ line %05d of 😀 Привет {\\b x}\n' "$i"; done)
paste_case 1MB keys "$big"

# Selecting a word offers that word as plain text; the RTF goes beside it.
gui_keys "$win" ctrl+a Delete
gui_type "plain words"
gui_keys "$win" shift+ctrl+Left
printf 'words' >"$GUI_WORK/word"
gui_wait_for 10 primary_is "$GUI_WORK/word" || gui_fail "the primary selection holds '$(cat "$GUI_WORK/primary")'"
xclip -o -selection primary -t TARGETS | grep -qx 'text/rtf' || gui_fail "no text/rtf in the primary selection"
xclip -o -selection primary -t text/rtf | head -c 5 | grep -q '{\\rtf' || gui_fail "the primary selection's RTF is no RTF"
# Copy keeps the markup as the clipboard's text, and offers it as RTF too.
gui_keys "$win" ctrl+c
copied() { xclip -o -selection clipboard | head -c 5 | grep -q '{\\rtf'; }
gui_wait_for 10 copied || gui_fail "Copy put no RTF on the clipboard as text"
xclip -o -selection clipboard -t TARGETS >"$GUI_WORK/targets"
grep -qx 'text/rtf' "$GUI_WORK/targets" && grep -qx 'text/richtext' "$GUI_WORK/targets" ||
  gui_fail "the clipboard offers no RTF format: $(tr '\n' ' ' <"$GUI_WORK/targets")"
cmp -s <(xclip -o -selection clipboard) <(xclip -o -selection clipboard -t text/rtf) ||
  gui_fail "the clipboard's text and its RTF differ"
gui_screenshot "$shots/paste-selection.png"

gui_exit_discarding "$win"
echo "PASS: pasted text arrived whole by keys, menu and middle button; the primary selection holds plain text"
