#!/usr/bin/env bash
# Runs the demo script (its path in $1) without a display, then with a local display no server
# answers, and checks each time: exit status 2, nothing on standard output, one line on
# standard error naming the display and how to give one under Xvfb, no build folder made.
set -uo pipefail
demo="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
check() {
  local what="$1"; shift
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" ZELVORA_BUILD_DIR="$work/build" ZELVORA_DEMO_DIR="$work/demo" \
    "$demo" >"$work/out" 2>"$work/err"
  local rc=$?
  local lines
  lines="$(wc -l <"$work/err")"
  if [[ $rc -ne 2 || -s "$work/out" || "$lines" -ne 1 ]] || ! grep -q "needs a display" "$work/err" ||
     ! grep -q "Xvfb :99" "$work/err" || [[ -e "$work/build" || -e "$work/demo" ]]; then
    echo "$what: exit $rc, $lines line(s) on stderr:" >&2
    cat "$work/err" "$work/out" >&2
    status=1
  fi
}
check "no DISPLAY"
# A display number no server listens on here.
n=0
while [[ -S "/tmp/.X11-unix/X$n" ]]; do n=$((n + 1)); done
check "DISPLAY=:$n without a server" DISPLAY=":$n"
exit $status
