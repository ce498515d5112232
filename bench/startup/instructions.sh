#!/usr/bin/env bash
# Instructions from process start to ready, per phase of start-up, for Plinder
# and the floor: each runs once under callgrind on a private Xvfb (with
# openbox when installed), as a new user's first start. Instruction counts do
# not move with the machine's load, unlike times.
#
#   bench/startup/instructions.sh [BUILD_DIR]    (default build/release)
set -euo pipefail
build=${1:-build/release}
plinder=$build/app/Plinder
floor=$build/bench/startup/plinder_startup_floor
for tool in valgrind callgrind_annotate Xvfb; do
  command -v "$tool" >/dev/null || { echo "instructions.sh: $tool is missing" >&2; exit 2; }
done
[ -x "$plinder" ] && [ -x "$floor" ] || { echo "instructions.sh: build Plinder and plinder_startup_floor in $build" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "instructions.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -1 "$work/display")
if command -v openbox >/dev/null; then
  XDG_CONFIG_HOME=$work/wm openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi

# run NAME EXE DUMP... : one start under callgrind, dumping where each phase ends;
# prints "NAME phase instructions" per phase, the last one up to the program's end.
run() {
  local name=$1 exe=$2
  shift 2
  local home=$work/$name
  mkdir -p "$home/config" "$home/runtime"
  chmod 700 "$home/runtime"
  local dumps=()
  for point in "$@"; do dumps+=("--dump-${point%%=*}=${point#*=}"); done
  XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb PLINDER_REPORT_READY=quit \
    valgrind --tool=callgrind --callgrind-out-file="$home/cg.%p" "${dumps[@]}" "$exe" 2>"$home/err"
  # The program's own process; a child that the session bus forks writes files too.
  local pid
  pid=$(grep -m1 -o '^==[0-9]*==' "$home/err" | tr -dc 0-9)
  local files
  files=$(ls "$home/cg.$pid".* 2>/dev/null | sort -t. -k2 -n; echo "$home/cg.$pid")
  for file in $files; do
    grep -m1 '^totals:' "$file" | awk '{print $2}'
  done
}

print() {
  local name=$1
  shift
  local -a phases=("$@") counts
  mapfile -t counts
  local total=0 ready=0 i
  for i in "${!counts[@]}"; do
    printf '%-8s %-16s %8.2f M\n' "$name" "${phases[$i]}" "$(bc -l <<<"${counts[$i]}/1000000")"
    total=$((total + counts[i]))
    [ "${phases[$i]}" = teardown ] || ready=$((ready + counts[i]))
  done
  printf '%-8s %-16s %8.2f M\n' "$name" "to ready" "$(bc -l <<<"$ready/1000000")"
  printf '%-8s %-16s %8.2f M\n\n' "$name" "whole run" "$(bc -l <<<"$total/1000000")"
  echo "$ready $total" >"$work/$name.sums"
}

run plinder "$plinder" \
  'after=plinder::Application::Application*' 'after=plinder::frmSplash::instance*' \
  'after=plinder::frmSplash::showAndPaint*' 'after=plinder::frmMain::Load*' 'after=plinder::frmSplash::unload*' \
  'before=plinder::frmTip::ShowModeless*' 'before=QCoreApplication::exec*' 'before=QCoreApplication::quit*' |
  print Plinder application "splash built" "splash painted" "main built" "splash gone" "main shown" "tip shown" \
    ready teardown
run floor "$floor" \
  'after=QApplication::QApplication*' 'before=QWidget::showMaximized*' 'before=QCoreApplication::exec*' \
  'before=QCoreApplication::quit*' |
  print floor application "main built" "child maximised" "main shown" ready teardown
read -r plinderReady plinderTotal <"$work/Plinder.sums"
read -r floorReady floorTotal <"$work/floor.sums"
printf 'Plinder / floor: %.3f to ready, %.3f whole run\n' "$(bc -l <<<"$plinderReady/$floorReady")" \
  "$(bc -l <<<"$plinderTotal/$floorTotal")"
