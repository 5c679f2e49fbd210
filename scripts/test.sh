#!/usr/bin/env bash
# Builds the console and runs every test against a throw-away PostgreSQL
# cluster started for the run (in a temporary folder, as a non-root user).
#
# Settings (environment): KWR_BUILD_DIR (default build/), KWR_TEST_PGPORT
# (default 54329), KWR_JOBS (parallel build and test jobs).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$KWR_ROOT/scripts/install-deps.sh"

BUILD="${KWR_BUILD_DIR:-$KWR_ROOT/build}"
JOBS="$(kwr_jobs)"
export KWR_TEST_PGPORT="${KWR_TEST_PGPORT:-54329}"
export KWR_TEST_PGHOST=127.0.0.1

log "building in $BUILD"
cmake -S "$KWR_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"

PGTMP="$(mktemp -d /tmp/kwr-test-pg.XXXXXX)"
SSHTMP="$(mktemp -d /tmp/kwr-test-ssh.XXXXXX)"
XTMP="$(mktemp -d /tmp/kwr-test-x.XXXXXX)"
export KWR_PG_DIR="$PGTMP" KWR_PG_PORT="$KWR_TEST_PGPORT" KWR_PG_FAST=1
cleanup() {
  bash "$KWR_ROOT/scripts/x-desktop.sh" stop "$XTMP" || true
  bash "$KWR_ROOT/scripts/sftp-server.sh" stop "$SSHTMP" || true
  bash "$KWR_ROOT/scripts/pg-cluster.sh" stop || true
  rm -rf "$PGTMP" "$SSHTMP" "$XTMP"
}
trap cleanup EXIT

bash "$KWR_ROOT/scripts/pg-cluster.sh" template
# the SFTP exchange's tests talk to a real sshd of this run
bash "$KWR_ROOT/scripts/sftp-server.sh" start "$SSHTMP"
source "$SSHTMP/env"
# the window tests ask a real window manager (Xvfb and openbox of this run);
# every other program stays on the offscreen platform
bash "$KWR_ROOT/scripts/x-desktop.sh" start "$XTMP"
source "$XTMP/env"

# tests run as whoever runs this script and reach the cluster over TCP; the
# cluster's files stay its own user's
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS"
