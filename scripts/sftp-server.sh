#!/usr/bin/env bash
# A private SFTP server (Debian's sshd) on 127.0.0.1 for the tests, run as a
# non-root user (the cluster's user when run as root).
#
#   sftp-server.sh start DIR   start it with its files in DIR (a new, empty
#                              folder) and write DIR/env: the lines to source
#                              (port, user, password, known-hosts file and
#                              the folder the tests use)
#   sftp-server.sh stop DIR    stop it by its pid
#
# A non-root sshd cannot read the shadow file: the test login and its
# password hash come from a private passwd file through nss_wrapper. The host
# key is made anew for each start and its known-hosts line written beside it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SSHD=/usr/sbin/sshd
NSS_WRAPPER_LIB="${KWR_NSS_WRAPPER_LIB:-/usr/lib/x86_64-linux-gnu/libnss_wrapper.so}"
LOGIN=kwrdsv

cmd_start() {
  local dir="$1"
  case "$dir" in /*) ;; *) die "sftp-server.sh: the folder must be absolute: $dir" ;; esac
  [ -x "$SSHD" ] || die "sshd is missing: install openssh-server"
  [ -f "$NSS_WRAPPER_LIB" ] || die "nss_wrapper is missing: install libnss-wrapper"
  local user uid gid pass hash
  user="$(pg_os_user)"
  uid="$(id -u "$user")"
  gid="$(id -g "$user")"
  pass="$(openssl rand -hex 16)"
  hash="$(printf '%s' "$pass" | openssl passwd -6 -stdin)"

  mkdir -p "$dir/home/inbox" "$dir/home/outbox" "$dir/home/outbox_archive"
  chmod 711 "$dir"
  printf '%s:%s:%s:%s:DSV test login:%s:/bin/sh\n' "$LOGIN" "$hash" "$uid" "$gid" "$dir/home" >"$dir/passwd"
  printf '%s:x:%s:\n' "$LOGIN" "$gid" >"$dir/group"
  chown -R "$user" "$dir"
  # the tests (whoever runs them) put files in and read them back
  chmod -R a+rwX "$dir/home"
  chmod 600 "$dir/passwd"
  as_user "$user" ssh-keygen -q -t ed25519 -N '' -C '' -f "$dir/host_key" >/dev/null

  local port tries=0
  while :; do
    tries=$((tries + 1))
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    cat >"$dir/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $dir/host_key
PidFile $dir/sshd.pid
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication no
PermitRootLogin no
AllowUsers $LOGIN
StrictModes no
AuthorizedKeysFile none
PrintMotd no
Subsystem sftp internal-sftp
CONF
    chown "$user" "$dir/sshd_config"
    rm -f "$dir/sshd.pid"
    as_user "$user" env LD_PRELOAD="$NSS_WRAPPER_LIB" NSS_WRAPPER_PASSWD="$dir/passwd" \
        NSS_WRAPPER_GROUP="$dir/group" "$SSHD" -f "$dir/sshd_config" -E "$dir/sshd.log" \
      || die "sshd did not start: $(tail -n 5 "$dir/sshd.log" 2>/dev/null)"
    local i
    for i in $(seq 50); do [ -s "$dir/sshd.pid" ] && break; sleep 0.1; done
    if [ -s "$dir/sshd.pid" ] && kill -0 "$(cat "$dir/sshd.pid")" 2>/dev/null; then break; fi
    # the port was taken in between: another one
    [ "$tries" -lt 5 ] || die "sshd did not start: $(tail -n 5 "$dir/sshd.log" 2>/dev/null)"
  done

  printf '[127.0.0.1]:%s %s\n' "$port" "$(cut -d' ' -f1,2 "$dir/host_key.pub")" >"$dir/known_hosts"
  {
    printf 'export KWR_TEST_SFTP_PORT=%q\n' "$port"
    printf 'export KWR_TEST_SFTP_USER=%q\n' "$LOGIN"
    printf 'export KWR_TEST_SFTP_PASSWORD=%q\n' "$pass"
    printf 'export KWR_TEST_SFTP_KNOWN_HOSTS=%q\n' "$dir/known_hosts"
    printf 'export KWR_TEST_SFTP_ROOT=%q\n' "$dir/home"
  } >"$dir/env"
  chmod 600 "$dir/env"
  log "sshd runs on 127.0.0.1:$port"
}

cmd_stop() {
  local dir="$1" pid
  [ -s "$dir/sshd.pid" ] || return 0
  pid="$(cat "$dir/sshd.pid")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  kill "$pid" 2>/dev/null || true
  rm -f "$dir/sshd.pid"
  log "sshd stopped"
}

case "${1:-}" in
  start) [ -n "${2:-}" ] || die "usage: $0 start DIR"; cmd_start "$2" ;;
  stop) [ -n "${2:-}" ] || die "usage: $0 stop DIR"; cmd_stop "$2" ;;
  *) die "usage: $0 start|stop DIR" ;;
esac
