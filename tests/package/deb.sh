#!/usr/bin/env bash
# The Debian package: cpack makes it, lintian finds no error in it, and the
# program it holds runs from a throw-away root: --version without a display,
# then a real window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../gui/lib.sh"
build=${1:?usage: deb.sh BUILD_DIR VERSION [SCREENSHOT_DIR]}
version=${2:?usage: deb.sh BUILD_DIR VERSION [SCREENSHOT_DIR]}
shots=${3:-.}

gui_private_home
trap gui_cleanup EXIT
work="$GUI_HOME/package"
mkdir -p "$work"

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; gui_fail "cpack failed"; }
deb="$work/out/plinder_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out" >&2; gui_fail "no $(basename "$deb")"; }

# dpkg-shlibdeps found the libraries the program links.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6core6 libc6; do
  grep -q "$lib" <<<"$depends" || gui_fail "Depends lacks $lib: $depends"
done

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; gui_fail "lintian reports errors"; }
cat "$work/lintian.log"

root="$work/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/Plinder"
for f in usr/share/applications/org.example.Plinder.desktop usr/share/metainfo/org.example.Plinder.metainfo.xml \
         usr/share/mime/packages/plinder.xml usr/share/icons/hicolor/scalable/apps/plinder.svg \
         usr/share/icons/hicolor/16x16/apps/plinder.png usr/share/icons/hicolor/256x256/apps/plinder.png \
         usr/bin/TIPOFDAY.TXT usr/bin/TIPOFDAY_de.TXT usr/share/doc/plinder/copyright; do
  [ -e "$root/$f" ] || gui_fail "the package lacks /$f"
done

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C.UTF-8 "$program" --version)
[ "$out" = "Plinder $version" ] || gui_fail "--version printed '$out'"

gui_start_xvfb
gui_start_wm
gui_start_app "$program"
win=$(gui_wait_window '^Plinder')
title=$(xdotool getwindowname "$win")
[ "$title" = "Plinder - [Document 1]" ] || gui_fail "title was '$title'"
# The tips file was installed beside the program.
tip=$(gui_wait_window '^Tip of the Day$')
gui_screenshot "$shots/package.png"
gui_keys "$tip" Escape
gui_wait_gone '^Tip of the Day$'
gui_menu "$win" alt+f x
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
echo "PASS: $(basename "$deb") built, lintian clean of errors, installed program ran"
