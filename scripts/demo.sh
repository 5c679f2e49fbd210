#!/usr/bin/env bash
# Builds the console and starts it against the local demo database (the
# cluster and its databases are created from db/ on the first run).
#
# Settings (environment): KWR_PG_DIR (cluster folder, default
# ~/.local/share/kwr-system/pg; /var/lib/kwr-system/pg for root), KWR_PG_PORT (default 54321), KWR_BUILD_DIR.
# Extra arguments replace the five command-line values
# (server database user password port).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$KWR_ROOT/scripts/install-deps.sh"
BUILD="${KWR_BUILD_DIR:-$KWR_ROOT/build}"
cmake -S "$KWR_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target kwr-system

export KWR_PG_PORT="${KWR_PG_PORT:-54321}"
bash "$KWR_ROOT/scripts/pg-cluster.sh" databases

# the fixed connections (management and general databases) live on the same cluster here
for k in GRID MGM GEN GEN_COPY; do
  v="KWR_CONNECTIONS_${k}_PORT"; export "$v=${!v:-$KWR_PG_PORT}"
done
export KWR_STARTUP_DEFAULT_SERVER="${KWR_STARTUP_DEFAULT_SERVER:-127.0.0.1}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  log "no display found: the console runs offscreen (Ctrl+C ends it)"
  export QT_QPA_PLATFORM=offscreen KWR_UI_MESSAGES="${KWR_UI_MESSAGES:-stderr}"
fi

if [ $# -eq 0 ]; then
  set -- 127.0.0.1 kwr1 KWR kqz "$KWR_PG_PORT"
fi
log "starting the console: $1 $2 $3 *** $5"
exec "$BUILD/bin/kwr-system" "$@"
