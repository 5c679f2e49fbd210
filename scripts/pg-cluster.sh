#!/usr/bin/env bash
# A private PostgreSQL 15 cluster on 127.0.0.1, run as a non-root user.
#
#   pg-cluster.sh init      create the cluster folder (once)
#   pg-cluster.sh start     start it (init first when needed)
#   pg-cluster.sh stop      stop it
#   pg-cluster.sh status    say whether it runs
#   pg-cluster.sh databases create role kwr and the databases that are missing,
#                           and apply db/ files added since to the others
#   pg-cluster.sh reset     drop and make anew kwr1, kwr_mgm and kwr_gen
#   pg-cluster.sh template  (re)create the test template kwr_tmpl from db/
#   pg-cluster.sh psql ...  psql as the cluster's superuser
#
# Settings (environment): KWR_PG_DIR (cluster folder, default
# ~/.local/share/kwr-system/pg; /var/lib/kwr-system/pg for root), KWR_PG_PORT (default 54321),
# KWR_DATABASE_PASSWORD (password of role kwr, default pelqir),
# KWR_PG_FAST=1 (no fsync: for throw-away test clusters).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "$(id -u)" -eq 0 ]; then
  PG_DIR="${KWR_PG_DIR:-/var/lib/kwr-system/pg}"
else
  PG_DIR="${KWR_PG_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/kwr-system/pg}"
fi
case "$PG_DIR" in /*) ;; *) PG_DIR="$PWD/$PG_DIR" ;; esac  # the cluster's user starts elsewhere
PG_PORT="${KWR_PG_PORT:-54321}"
KWR_PASS="${KWR_DATABASE_PASSWORD:-pelqir}"
OS_USER="$(pg_os_user)"
DATA="$PG_DIR/data"
SOCK="$PG_DIR/sock"

[[ "$PG_PORT" =~ ^[0-9]+$ ]] || die "KWR_PG_PORT is not a number: $PG_PORT"

spsql() { as_user "$OS_USER" "$PG_BIN/psql" -X -q -h "$SOCK" -p "$PG_PORT" -U postgres -v ON_ERROR_STOP=1 "$@"; }

cmd_init() {
  if [ -f "$DATA/PG_VERSION" ]; then return 0; fi
  log "creating cluster in $PG_DIR (user $OS_USER, port $PG_PORT)"
  # the cluster's user must reach its folder: folders made here are opened to
  # it, folders that exist already are left as they are
  local d="$PG_DIR" made=()
  while [ ! -e "$d" ]; do made+=("$d"); d="$(dirname "$d")"; done
  [ "$d" != "$PG_DIR" ] || d="$(dirname "$d")"  # its own folder becomes its own below
  while [ "$d" != "/" ]; do
    as_user "$OS_USER" test -x "$d" \
      || die "the user $OS_USER cannot enter $d: choose a KWR_PG_DIR outside it (for example under /var/lib or /tmp)"
    d="$(dirname "$d")"
  done
  mkdir -p "$DATA" "$SOCK"
  [ ${#made[@]} -eq 0 ] || chmod o+x "${made[@]}"
  chown -R "$OS_USER" "$PG_DIR"
  chmod 700 "$DATA" "$SOCK"
  as_user "$OS_USER" "$PG_BIN/initdb" -D "$DATA" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=scram-sha-256 >"$PG_DIR/initdb.log" 2>&1 \
    || { cat "$PG_DIR/initdb.log" >&2; die "initdb failed"; }
  {
    echo "listen_addresses = '127.0.0.1'"
    echo "unix_socket_directories = '$SOCK'"
    echo "port = $PG_PORT"
    echo "max_connections = 200"
    if [ "${KWR_PG_FAST:-0}" = 1 ]; then
      echo "fsync = off"; echo "synchronous_commit = off"; echo "full_page_writes = off"
    fi
  } >>"$DATA/postgresql.conf"
}

is_running() { as_user "$OS_USER" "$PG_BIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; }

cmd_start() {
  cmd_init
  if is_running; then return 0; fi
  as_user "$OS_USER" "$PG_BIN/pg_ctl" -D "$DATA" -l "$PG_DIR/server.log" -w -t 60 start >/dev/null \
    || { tail -n 30 "$PG_DIR/server.log" >&2; die "the server did not start"; }
  log "PostgreSQL runs on 127.0.0.1:$PG_PORT"
}

cmd_stop() {
  [ -f "$DATA/PG_VERSION" ] || return 0
  if is_running; then
    as_user "$OS_USER" "$PG_BIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null
    log "PostgreSQL stopped"
  fi
}

# Each database remembers the db/ files applied to it, so a later checkout
# adds only its new files.
ensure_record() {
  # owned by kwr like everything else, so kwr's own pg_dump can read it
  spsql -d "$1" -c "SET client_min_messages = warning" -c "SET ROLE kwr" -c "CREATE TABLE IF NOT EXISTS kwr_db_files (file text PRIMARY KEY, applied timestamp NOT NULL DEFAULT now())" >/dev/null
}

# Applies db/<kind>/*.sql (and the demo files) to a database, as role kwr,
# each file with its record in one transaction. The files reach psql through
# its standard input, opened by us: the cluster's user may not read the checkout.
apply_dir() {
  local db="$1" dir="$2" f name files n=0 started
  [ -d "$dir" ] || return 0
  ensure_record "$db"
  files=("$dir"/*.sql)
  [ -e "${files[0]}" ] || return 0
  for f in "${files[@]}"; do
    n=$((n + 1))
    name="${f#"$KWR_ROOT"/}"
    lit="'${name//\'/\'\'}'"   # our own file names, quoted as a literal
    if [ "$(spsql -d "$db" -tAc "select 1 from kwr_db_files where file = $lit")" = 1 ]; then
      continue
    fi
    # a slow disk or a busy machine makes these steps long: say where we are
    log "$db: $name ($n/${#files[@]})"
    started=$SECONDS
    spsql -d "$db" -1 -c "SET client_min_messages = warning" -c "SET ROLE kwr" -f - -c "SET ROLE kwr" \
      -c "insert into kwr_db_files (file) values ($lit)" <"$f" >/dev/null || die "applying $f to $db failed"
    [ $((SECONDS - started)) -lt 10 ] || log "$db: $name took $((SECONDS - started)) s"
  done
}

has_files() {
  compgen -G "$KWR_ROOT/db/$1/*.sql" >/dev/null || compgen -G "$KWR_ROOT/db/demo/$1/*.sql" >/dev/null
}

db_exists() { [ "$(spsql -d postgres -tAc "select 1 from pg_database where datname = '$1'")" = 1 ]; }

create_db() {
  local db="$1" kind="$2"
  spsql -d postgres -c "CREATE DATABASE \"$db\" OWNER kwr"
  spsql -d "$db" -c "CREATE EXTENSION IF NOT EXISTS dblink"
  spsql -d "$db" -c "GRANT ALL ON SCHEMA public TO kwr"
  ensure_record "$db"
  apply_dir "$db" "$KWR_ROOT/db/$kind"
  apply_dir "$db" "$KWR_ROOT/db/demo/$kind"
}

ensure_role() {
  if [ "$(spsql -d postgres -tAc "select 1 from pg_roles where rolname = 'kwr'")" != 1 ]; then
    spsql -d postgres -c "CREATE ROLE kwr LOGIN CREATEDB"
  fi
  # the password goes through a psql variable, never through the shell's command text of the server log
  spsql -d postgres -v pw="$KWR_PASS" <<'SQL'
ALTER ROLE kwr PASSWORD :'pw';
SQL
}

cmd_databases() {
  cmd_start
  ensure_role
  local db
  for db in kwr1:company kwr_mgm:mgm kwr_gen:gen; do
    if ! db_exists "${db%%:*}"; then
      log "creating database ${db%%:*}"
      create_db "${db%%:*}" "${db##*:}"
    elif [ "$(spsql -d "${db%%:*}" -tAc "select to_regclass('kwr_db_files') is not null")" = t ]; then
      # files added since the database was made
      apply_dir "${db%%:*}" "$KWR_ROOT/db/${db##*:}"
      apply_dir "${db%%:*}" "$KWR_ROOT/db/demo/${db##*:}"
    elif has_files "${db##*:}"; then
      log "${db%%:*} keeps no record of its files: 'pg-cluster.sh reset' makes the demo databases anew"
    else
      # nothing of db/ belongs to it yet: files added later are applied then
      ensure_record "${db%%:*}"
    fi
  done
}

cmd_reset() {
  cmd_start
  local db
  for db in kwr1 kwr_mgm kwr_gen; do
    spsql -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null
  done
  cmd_databases
}

cmd_template() {
  cmd_databases
  spsql -d postgres -c "DROP DATABASE IF EXISTS kwr_tmpl WITH (FORCE)"
  log "creating the test template kwr_tmpl"
  create_db kwr_tmpl company
}

case "${1:-}" in
  init) cmd_init ;;
  start) cmd_start ;;
  stop) cmd_stop ;;
  status) if is_running; then echo "running on 127.0.0.1:$PG_PORT ($PG_DIR)"; else echo "stopped ($PG_DIR)"; exit 3; fi ;;
  databases) cmd_databases ;;
  reset) cmd_reset ;;
  template) cmd_template ;;
  psql) shift; spsql "$@" ;;
  *) die "usage: $0 init|start|stop|status|databases|reset|template|psql [args]" ;;
esac
