# Helpers for tests that drive the real program in a real X server.
# Source it; every function fails loudly. A test whose tools are missing is
# skipped: exit 77, which CTest takes as "not run".

gui_fail() { echo "FAIL: $*" >&2; exit 1; }

# gui_need TOOL...: skips the test unless every tool is installed.
gui_need() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# What the helpers below run: the server, the window manager and the tools
# that find and drive windows. Screenshots (ImageMagick's import, identify,
# compare) are asked for by the tests that take them.
gui_need Xvfb xdpyinfo openbox xprop xwininfo xdotool

# gui_start_xvfb: starts a private Xvfb, exports DISPLAY, stops it on exit.
# Xvfb picks a free display itself (-displayfd): probing lock files races
# with other X servers starting at the same moment.
gui_start_xvfb() {
  local numfile i
  numfile=$(mktemp)
  # -noreset: by default the server resets when its last client leaves (the
  # probe below), and a client that connects meanwhile is turned away.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$numfile" 2>/dev/null &
  GUI_XVFB_PID=$!
  trap gui_cleanup EXIT
  for i in $(seq 1 200); do
    [ -s "$numfile" ] && break
    kill -0 "$GUI_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$numfile" ] || { rm -f "$numfile"; gui_fail "could not start Xvfb"; }
  export DISPLAY=":$(head -n 1 "$numfile")"
  rm -f "$numfile"
  xdpyinfo >/dev/null 2>&1 || gui_fail "Xvfb on $DISPLAY does not answer"
}

# gui_start_wm: a window manager, so windows maximise, move and get frames
# as on a desktop.
gui_start_wm() {
  local i t=0
  # Generous: on a loaded machine openbox can take seconds to take over.
  for i in $(seq 1 400); do
    if [ -z "${GUI_WM_PID:-}" ] || ! kill -0 "$GUI_WM_PID" 2>/dev/null; then
      # Not started yet, or it gave up (it could not connect): start it again.
      [ "$t" -lt 5 ] || gui_fail "window manager did not start ($t tries)"
      t=$((t + 1))
      openbox --sm-disable >/dev/null 2>&1 &
      GUI_WM_PID=$!
    fi
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  gui_fail "window manager did not start"
}

# gui_cleanup: runs on exit. On a failing exit it first keeps a picture of
# the screen in GUI_FAILURE_SHOT, when the test names one; GUI_WORK, a
# scratch folder of the test's own, goes with the private home.
gui_cleanup() {
  local rc=$? pid
  if [ "$rc" -ne 0 ] && [ -n "${GUI_FAILURE_SHOT:-}" ] && [ -n "${DISPLAY:-}" ]; then
    gui_screenshot "$GUI_FAILURE_SHOT" 2>/dev/null || true
  fi
  # Every step runs even when one fails (a process already gone): a server
  # left running would hold the test's output open until its time-out.
  for pid in "${GUI_APP_PID:-}" "${GUI_WM_PID:-}" "${GUI_XVFB_PID:-}"; do
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  done
  [ -z "${GUI_HOME:-}" ] || rm -rf "$GUI_HOME" || true
  [ -z "${GUI_WORK:-}" ] || rm -rf "$GUI_WORK" || true
  return 0
}

# gui_private_home: a fresh HOME and XDG folders, so settings start empty.
gui_private_home() {
  GUI_HOME=$(mktemp -d)
  export HOME="$GUI_HOME" XDG_CONFIG_HOME="$GUI_HOME/.config" XDG_RUNTIME_DIR="$GUI_HOME/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# gui_start_app PROGRAM [ARGS...]: starts it in the background (GUI_APP_PID).
# In English whatever the machine's language, unless GUI_LANG names another.
gui_start_app() {
  env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="${GUI_LANG:-C.UTF-8}" \
    QT_QPA_PLATFORM=xcb "$@" &
  GUI_APP_PID=$!
}

# gui_dismiss_tip: waits for the Tip of the Day of a first start and closes
# it with Escape.
gui_dismiss_tip() {
  local tip
  tip=$(gui_wait_window '^Tip of the Day$')
  gui_keys "$tip" Escape
  gui_wait_gone '^Tip of the Day$'
}

# gui_wait_for SECONDS COMMAND [ARGS...]: runs the command until it succeeds,
# for at most SECONDS by the clock; its output is dropped. Fails (returns 1)
# on time-out, so the caller says what did not happen.
gui_wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# gui_wait_window NAME [SECONDS]: prints the id of a visible window whose
# title matches NAME (a regular expression).
gui_wait_window() {
  local name=$1 limit=${2:-20}
  gui_wait_for "$limit" gui_visible "$name" || gui_fail "no window named '$name' within ${limit}s"
  echo "$GUI_FOUND"
}

# gui_visible NAME: true when a visible window's title matches NAME; its id
# is left in GUI_FOUND.
gui_visible() {
  GUI_FOUND=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
  [ -n "$GUI_FOUND" ]
}

# gui_answer_box NAME KEY [SHOT]: waits for a window whose title matches
# NAME, keeps a picture of the screen in SHOT when one is named, answers
# with KEY and waits for the window to go.
gui_answer_box() {
  local box
  box=$(gui_wait_window "$1")
  [ -z "${3:-}" ] || gui_screenshot "$3"
  gui_keys "$box" "$2"
  gui_wait_gone "$1"
}

# gui_wait_gone NAME [SECONDS]
gui_wait_gone() {
  local name=$1 limit=${2:-10}
  gui_wait_for "$limit" eval '! gui_visible "$name"' || gui_fail "window '$name' still there after ${limit}s"
}

# gui_menu_open: true while a menu of the program is on screen: a visible
# window of its own that bypasses the window manager.
gui_menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$GUI_APP_PID" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}

# gui_menu WINDOW MENU_KEY ITEM_KEY: opens a menu of the window by its access
# key (alt+f) and, once the menu is on screen, picks an item by its own.
gui_menu() {
  gui_keys "$1" "$2"
  gui_wait_for 10 gui_menu_open || gui_fail "no menu opened with $2"
  xdotool key "$3"
}

# gui_wait_exit [SECONDS]: waits for the app to end; its exit code is left
# in GUI_APP_RC. Call it directly, not in $(...): only this shell can wait.
gui_wait_exit() {
  gui_wait_for "${1:-10}" eval '! kill -0 "$GUI_APP_PID"' || gui_fail "program still running after ${1:-10}s"
  GUI_APP_RC=0
  wait "$GUI_APP_PID" || GUI_APP_RC=$?
  GUI_APP_PID=
}

# gui_keys WINDOW KEY...: focuses the window and sends the keys.
gui_keys() {
  local win=$1; shift
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  xdotool key --delay 80 "$@"
}

gui_type() {
  xdotool type --delay 30 "$1"
}

# gui_screenshot FILE: the whole screen as PNG.
gui_screenshot() {
  import -window root "$1"
}

# gui_shot_settled WINDOW FILE [SECONDS]: a picture of the window once it is
# drawn: more than two colours, and two captures in a row alike.
gui_shot_settled() {
  local win=$1 file=$2 limit=${3:-10} previous="$2.previous.png" differ i
  rm -f "$previous"
  for i in $(seq 1 $((limit * 10))); do
    if import -window "$win" "$file" 2>/dev/null && [ "$(identify -format '%k' "$file")" -gt 2 ]; then
      if [ -f "$previous" ]; then
        differ=$(compare -metric AE "$previous" "$file" null: 2>&1 || true)
        [ "${differ%% *}" = 0 ] && { rm -f "$previous"; return 0; }
      fi
      cp "$file" "$previous"
    fi
    sleep 0.1
  done
  rm -f "$previous"
  gui_fail "window $win not drawn, or still changing, after ${limit}s"
}

# gui_exit_discarding WINDOW: File > Exit with unsaved changes; Discard must
# end the program cleanly.
gui_exit_discarding() {
  local box
  gui_menu "$1" alt+f x
  box=$(gui_wait_window '^Plinder$')
  gui_keys "$box" d
  gui_wait_exit 10
  [ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
}

# gui_start_plinder PROGRAM: runs the program, closes the tip and sets win
# to the main window showing its first document.
gui_start_plinder() {
  gui_start_app "$1"
  gui_dismiss_tip
  win=$(gui_wait_window '^Plinder - \[Document 1\]$')
}

# gui_exit_cleanly: File > Exit in $win, which must end the program with 0.
gui_exit_cleanly() {
  gui_menu "$win" alt+f x
  gui_wait_exit 10
  [ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"
}
