#!/usr/bin/env bash
# The real program under Xvfb: a file is opened and edited, then another
# program writes it. File > Save asks before it writes over that version;
# No (the default) leaves it, Yes saves. A file deleted meanwhile is asked
# about too.
# Usage: changed_on_disk.sh PLINDER RTF_TEXT SOURCE_DIR [SCREENSHOT_DIR]
set -euo pipefail
plinder=$1 rtf_text=$2 source_dir=$3 shots=${4:-}
. "$source_dir/tests/gui/lib.sh"
[ -z "$shots" ] || gui_need import

work=$(mktemp -d)
GUI_WORK=$work
[ -z "$shots" ] || GUI_FAILURE_SHOT="$shots/gui_changed_on_disk-failure.png"
trap gui_cleanup EXIT

file="$work/shared.cfg"
printf '{\\rtf1\\ansi original}\n' >"$file"
box_title='^Plinder$'


# file_text: what our reader makes of the file.
file_text() { "$rtf_text" "$file"; }
file_is() { [ "$(file_text)" = "$1" ]; }

gui_start_xvfb
gui_start_wm
gui_private_home
gui_start_app "$plinder" "$file"
gui_dismiss_tip
main=$(gui_wait_window 'shared\.cfg')
xdotool windowactivate --sync "$main"
gui_keys "$main" ctrl+Home
gui_type "edited "
gui_wait_window 'shared\.cfg\*' >/dev/null

# Another program writes the file.
printf '{\\rtf1\\ansi written by another program}\n' >"$file"
gui_menu "$main" alt+f s
gui_answer_box "$box_title" Return "${shots:+$shots/gui_changed_on_disk-question.png}"
sleep 1
file_is "written by another program" || gui_fail "No wrote over the other version: $(file_text)"

gui_menu "$main" alt+f s
gui_answer_box "$box_title" alt+y
gui_wait_for 10 file_is "edited original" || gui_fail "Yes did not save: $(file_text)"

# Saved, the file is ours again: the next Save asks nothing.
gui_type "again "
gui_menu "$main" alt+f s
gui_wait_for 10 file_is "edited again original" || gui_fail "the second save: $(file_text)"
gui_visible "$box_title" && gui_fail "a save over our own version asked"

# Deleted meanwhile: asked, and No does not bring it back.
gui_type "more "
rm "$file"
gui_menu "$main" alt+f s
gui_answer_box "$box_title" Return "${shots:+$shots/gui_changed_on_disk-deleted.png}"
sleep 1
[ ! -e "$file" ] || gui_fail "No wrote the deleted file again"
echo "PASS: Save asked before writing over another program's version and over a deleted file"
