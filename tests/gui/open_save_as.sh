#!/usr/bin/env bash
# The real program under Xvfb: File > Open through Qt's own file dialog by
# typing the fixture's path, then File > Save As to a new path; the new file
# is RTF that our reader reads back with the fixture's text.
# Then the real X clipboard: Ctrl+A, Ctrl+C leave RTF markup as plain text
# for other programs, and text another program put there pastes with Ctrl+V
# and is saved with File > Save.
# Usage: open_save_as.sh PLINDER RTF_TEXT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 rtf_text=$2 source_dir=$3 shots=${4:-}
. "$source_dir/tests/gui/lib.sh"
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_open_save_as-failure.png"
trap gui_cleanup EXIT
fixture="$work/fixture in folder/settings.cfg"
saved="$work/saved copy.cfg"
mkdir -p "$(dirname "$fixture")"
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 [section]\\par\n{\\b key}=value\\par\n\\qc path=C:\\\\tmp\\\\\\{x\\}\\par\n}\n' >"$fixture"
expected=$("$rtf_text" "$fixture")
case "$expected" in *'\rtf'*|*'\par'*) gui_fail "our reader left markup in the fixture's text: $expected" ;; esac

gui_start_xvfb
gui_start_wm
gui_private_home
gui_start_app "$plinder"
main=$(gui_wait_window '^Plinder')
# Start-up ends with the Tip of the Day, left open: gui_keys activates the
# main window over it.
gui_wait_window '^Tip of the Day$' >/dev/null

gui_keys "$main" ctrl+o
open=$(gui_wait_window '^Open$')
gui_keys "$open" ctrl+a
gui_type "$fixture"
gui_keys "$open" Return
gui_wait_gone '^Open$'
gui_wait_window "settings\\.cfg" >/dev/null
[ -n "$shots" ] && gui_screenshot "$shots/gui_open_save_as-opened.png"

gui_menu "$main" alt+f a
saveas=$(gui_wait_window '^Save As$')
gui_keys "$saveas" ctrl+a
gui_type "$saved"
gui_keys "$saveas" Return
gui_wait_gone '^Save As$'
gui_wait_for 5 test -s "$saved" || gui_fail "Save As wrote nothing to $saved"
gui_wait_window "saved copy\\.cfg" >/dev/null
[ -n "$shots" ] && gui_screenshot "$shots/gui_open_save_as-saved.png"

[ -s "$saved" ] || gui_fail "Save As wrote nothing to $saved"
head -c 5 "$saved" | grep -q '^{\\rtf' || gui_fail "saved file is not RTF: $(head -c 60 "$saved")"
actual=$("$rtf_text" "$saved") || gui_fail "our reader cannot read the saved file"
[ "$actual" = "$expected" ] || gui_fail "text differs: expected [$expected], got [$actual]"
[ "$(cat "$fixture" | head -c 5)" = '{\rtf' ] || gui_fail "the fixture was changed"

if command -v xclip >/dev/null; then
  editor=$main
  gui_keys "$editor" ctrl+a ctrl+c
  rtf_copied() { [[ "$(xclip -o -selection clipboard)" == '{\rtf'* ]]; }
  gui_wait_for 10 rtf_copied || true # the check below says what is there
  copied=$(xclip -o -selection clipboard)
  case "$copied" in '{\rtf'*) ;; *) gui_fail "the clipboard does not hold RTF markup: $copied" ;; esac
  targets=$(xclip -o -selection clipboard -t TARGETS)
  echo "$targets" | grep -q 'text/html' && gui_fail "HTML on the clipboard: $targets"
  printf 'pasted from elsewhere' | xclip -selection clipboard 2>/dev/null
  offered() { [ "$(xclip -o -selection clipboard)" = 'pasted from elsewhere' ]; }
  gui_wait_for 10 offered || gui_fail "xclip did not take the clipboard"
  gui_keys "$editor" ctrl+End Return ctrl+v
  gui_menu "$main" alt+f s
  pasted_saved() { [[ "$("$rtf_text" "$saved")" == *'pasted from elsewhere'* ]]; }
  gui_wait_for 10 pasted_saved || true # the check below shows what was saved
  [ -n "$shots" ] && gui_screenshot "$shots/gui_open_save_as-pasted.png"
  [ "$("$rtf_text" "$saved")" = "$expected"$'\n''pasted from elsewhere' ] ||
    gui_fail "after Paste and Save: $("$rtf_text" "$saved")"
else
  echo "SKIP: xclip is not installed: clipboard part not run"
fi
echo "PASS: opened, saved as RTF, read back: $actual"
