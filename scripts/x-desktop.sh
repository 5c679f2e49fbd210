#!/usr/bin/env bash
# A private X desktop for the window tests: Xvfb on a free display of its
# own (1600x1000, no TCP) and openbox with the project's pinned settings
# (tests/desktop/openbox/rc.xml), both run as whoever runs this.
#
#   x-desktop.sh start DIR   start them with their files in DIR (a new, empty
#                            folder: logs, openbox's configuration and cache
#                            folders) and write DIR/env: the line to source
#                            (KWR_TEST_DISPLAY)
#   x-desktop.sh stop DIR    stop both by their pids
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RC="$KWR_ROOT/tests/desktop/openbox/rc.xml"
DEADLINE_TENTHS=300

cmd_start() {
  local dir="$1" i display=""
  case "$dir" in /*) ;; *) die "x-desktop.sh: the folder must be absolute: $dir" ;; esac
  for p in Xvfb openbox xprop; do
    command -v "$p" >/dev/null || die "$p is missing: run scripts/install-deps.sh"
  done
  mkdir -p "$dir/config" "$dir/cache"

  # Xvfb picks the first free display and writes its number once it listens
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for i in $(seq "$DEADLINE_TENTHS"); do
    display="$(tr -dc 0-9 <"$dir/display")"
    [ -n "$display" ] && break
    kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] || die "Xvfb did not start: $(tail -n 5 "$dir/xvfb.log")"
  display=":$display"

  DISPLAY="$display" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" \
    openbox --sm-disable --config-file "$RC" >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
  # managed once openbox has put its check window on the root window
  local up=""
  for i in $(seq "$DEADLINE_TENTHS"); do
    if DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      up=1
      break
    fi
    kill -0 "$(cat "$dir/openbox.pid")" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$up" ] || die "openbox did not manage $display within 30 s: $(tail -n 5 "$dir/openbox.log")"
  printf 'export KWR_TEST_DISPLAY=%q\n' "$display" >"$dir/env"
}

cmd_stop() {
  local dir="$1" p pid
  for p in openbox xvfb; do
    [ -s "$dir/$p.pid" ] || continue
    pid="$(cat "$dir/$p.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/$p.pid"
  done
}

case "${1:-}" in
  start) cmd_start "${2:?folder}" ;;
  stop) cmd_stop "${2:?folder}" ;;
  *) die "usage: x-desktop.sh start|stop DIR" ;;
esac
