#!/usr/bin/env bash
# Builds and runs a benchmark against the demo database.
#   scripts/bench.sh startup [runs]
#   scripts/bench.sh backup [MB] [runs]
#   scripts/bench.sh export [rows]     (grid export: csv and xlsx against psql and libxlsxwriter)
#   scripts/bench.sh exchange [rows] [rounds]
#   scripts/bench.sh import [rows] [rounds]
#   scripts/bench.sh lists [rounds] [search|picker|master]   (big searches, picker, master-data window)
#   scripts/bench.sh viewer [rows]     (the table viewer's resident memory while scrolling)
# Settings (environment): as scripts/demo.sh (KWR_PG_DIR, KWR_PG_PORT, KWR_BUILD_DIR, KWR_JOBS).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
which="${1:-startup}"; shift || true
bash "$KWR_ROOT/scripts/install-deps.sh"
BUILD="${KWR_BUILD_DIR:-$KWR_ROOT/build}"
cmake -S "$KWR_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(kwr_jobs)"
export KWR_PG_PORT="${KWR_PG_PORT:-54321}"
bash "$KWR_ROOT/scripts/pg-cluster.sh" databases
case "$which" in
  startup) "$BUILD/bin/kwr-bench-startup" "$@" ;;
  backup) (cd "$BUILD" && "$BUILD/bin/kwr-bench-backup" "$@") ;;
  export) "$BUILD/bin/kwr-bench-export" "$@" ;;
  exchange) "$BUILD/bin/kwr-bench-exchange" "$@" ;;
  import) "$BUILD/bin/kwr-bench-import" "$@" ;;
  lists) "$BUILD/bin/kwr-bench-lists" "$@" ;;
  viewer) "$BUILD/bin/kwr-bench-viewer" "$@" ;;
  *) die "unknown benchmark: $which" ;;
esac
