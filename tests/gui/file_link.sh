#!/usr/bin/env bash
# The real program under Xvfb, with the desktop's opener replaced by a stub
# first in PATH that records what it is handed. A link whose text reads
# "https://example.com/docs" but which leads to a file: Ctrl+click asks
# "Open <path>?"; No, the default, hands nothing over; Yes hands over the
# file. A link to a program is refused with a word why, and never asked
# about.
# Usage: file_link.sh PLINDER SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 source_dir=$2 shots=${3:-}
. "$source_dir/tests/gui/lib.sh"
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_file_link-failure.png"
trap gui_cleanup EXIT

mkdir -p "$work/bin"
opened="$work/opened.log"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>'$opened'
EOF
chmod 755 "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

printf 'notes\n' >"$work/notes.txt"
printf '#!/bin/sh\necho ran >"%s/ran"\n' "$work" >"$work/tool.sh"
chmod 755 "$work/tool.sh"

# link_document FILE TARGET: a document that is one link, its text a web
# address in large letters, so that the middle of the window is on it.
link_document() {
  local shown i=0
  shown=
  while [ $i -lt 16 ]; do shown="$shown https://example.com/docs"; i=$((i + 1)); done
  printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs72 {\\field{\\*\\fldinst HYPERLINK "%s"}{\\fldrslt%s}}}\n' \
    "$2" "$shown" >"$1"
}

# ctrl_click WINDOW: Ctrl+click in the middle of the window.
ctrl_click() {
  local WIDTH HEIGHT X Y SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT / 2))
  sleep 0.3
  xdotool keydown ctrl click 1 keyup ctrl
}

# The box bears the application title alone.
box_title='^Plinder$'


gui_start_xvfb
gui_start_wm
gui_private_home

# A file behind a web address: asked, No opens nothing, Yes opens it.
link_document "$work/file link.cfg" "file://$work/notes.txt"
gui_start_app "$plinder" "$work/file link.cfg"
gui_dismiss_tip
main=$(gui_wait_window 'file link\.cfg')
ctrl_click "$main"
gui_answer_box "$box_title" Return "${shots:+$shots/gui_file_link-question.png}"
sleep 1
[ ! -e "$opened" ] || gui_fail "No handed over: $(cat "$opened")"

ctrl_click "$main"
gui_answer_box "$box_title" alt+y
gui_wait_for 10 test -s "$opened" || gui_fail "Yes handed nothing to the opener"
[ "$(cat "$opened")" = "file://$work/notes.txt" ] || gui_fail "Yes handed over: $(cat "$opened")"
kill "$GUI_APP_PID"
wait "$GUI_APP_PID" 2>/dev/null || true
GUI_APP_PID=
rm -f "$opened"

# A program: refused with a word why, no question, nothing run.
link_document "$work/program link.cfg" "file://$work/tool.sh"
gui_start_app "$plinder" "$work/program link.cfg"
main=$(gui_wait_window 'program link\.cfg')
ctrl_click "$main"
gui_answer_box "$box_title" Return "${shots:+$shots/gui_file_link-program.png}"
sleep 1
[ ! -e "$opened" ] || gui_fail "the program was handed over: $(cat "$opened")"
[ ! -e "$work/ran" ] || gui_fail "the program ran"
echo "PASS: a file link asked and No opened nothing; Yes opened the file; a program link was refused"
