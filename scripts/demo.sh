#!/usr/bin/env bash
# Builds the console and starts it against the local demo database (the
# cluster and its databases are created from db/ on the first run). The
# cluster keeps running after the console ends: 'scripts/pg-cluster.sh stop'.
#
# Settings (environment): KWR_PG_DIR (cluster folder, default
# ~/.local/share/kwr-system/pg; /var/lib/kwr-system/pg for root), KWR_PG_PORT
# (default 54321), KWR_BUILD_DIR, KWR_JOBS.
# Without arguments the console gets the demo's five values; any arguments go
# to it as they are (with other than five it uses its defaults, as always).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$KWR_ROOT/scripts/install-deps.sh"
BUILD="${KWR_BUILD_DIR:-$KWR_ROOT/build}"
log "building the console in $BUILD"
cmake -S "$KWR_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(kwr_jobs)" --target kwr-system kwr-settings

export KWR_PG_PORT="${KWR_PG_PORT:-54321}"
log "preparing the demo databases on 127.0.0.1:$KWR_PG_PORT"
bash "$KWR_ROOT/scripts/pg-cluster.sh" databases

# The fixed connections (management and general databases, the grid
# connection) live on the same cluster here: written into the settings file,
# so the program started directly reaches them too.
conn=()
for k in grid mgm gen gen_copy; do
  conn+=("connections/${k}_host=127.0.0.1" "connections/${k}_port=$KWR_PG_PORT")
done
"$BUILD/bin/kwr-settings" "${conn[@]}" || die "could not write the connection settings"
export KWR_STARTUP_DEFAULT_SERVER="${KWR_STARTUP_DEFAULT_SERVER:-127.0.0.1}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  log "no display found: the console runs offscreen (Ctrl+C ends it)"
  export QT_QPA_PLATFORM=offscreen KWR_UI_MESSAGES="${KWR_UI_MESSAGES:-stderr}"
fi

if [ $# -eq 0 ]; then
  set -- 127.0.0.1 kwr1 KWR kqz "$KWR_PG_PORT"
fi
if [ $# -eq 5 ]; then
  log "starting the console: $1 $2 $3 *** $5"
else
  log "starting the console with $# values: it uses its defaults ($KWR_STARTUP_DEFAULT_SERVER kwr1 KWR *** 5432)"
fi
log "the demo cluster keeps running afterwards: 'scripts/pg-cluster.sh stop' stops it"
exec "$BUILD/bin/kwr-system" "$@"
