#!/usr/bin/env bash
# A private PostgreSQL 15 server in a folder, for the tests and the demo on the server engine.
#
#   scripts/pgserver.sh start DIR          a new cluster in DIR (or the one DIR already holds), running
#   scripts/pgserver.sh stop DIR [--keep]  stops it and removes DIR (--keep: stops it and keeps its data,
#                                          and the next start takes the same port when it is free)
#   scripts/pgserver.sh status DIR         exit 0 when it runs; prints its port
#
# DIR holds data/ (the cluster), socket/ (its Unix socket, mode 0700), port (the TCP port on 127.0.0.1),
# server.log. Superuser "postgres": trusted on the socket, whose folder's mode is the gate; logins on TCP
# need their password (scram-sha-256), so a station with a wrong one is refused. PostgreSQL refuses to run
# as root: when the caller is root (CI) the cluster runs as the user postgres, else as the caller.
# Durability is traded for speed (fsync off): the data is a test's or a demo's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=/usr/lib/postgresql/15/bin

usage() {
  echo "usage: $0 start|stop|status DIR   (stop DIR --keep keeps the data)" >&2
  exit 2
}

[ $# -ge 2 ] || usage
command=$1
dir=$2
keep=${3:-}
[ -z "$keep" ] || [ "$command $keep" = "stop --keep" ] || usage
marker=$dir/.pgserver # says DIR was made here, so that stop never removes a folder it did not make

if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  as_owner() { runuser -u postgres -- "$@"; }
else
  owner=$(id -un)
  as_owner() { "$@"; }
fi

# Where the cluster's own files are: DIR itself, or a private folder in /tmp linked from DIR when the
# cluster's user cannot pass a folder above DIR (a home of mode 0700, as root's).
home_of() {
  if [ -L "$dir/data" ]; then dirname "$(readlink "$dir/data")"; else echo "$dir"; fi
}

running() {
  [ -f "$dir/data/PG_VERSION" ] && as_owner "$bin/pg_ctl" -D "$(home_of)/data" status >/dev/null 2>&1
}

remove_cluster_folders() {
  local home
  home=$(home_of)
  [ "$home" = "$dir" ] || rm -rf "$home"
  rm -rf "$dir/data" "$dir/socket"
}

place_cluster_folders() {
  install -d -m 0700 -o "$owner" "$dir/data" "$dir/socket"
  as_owner test -x "$dir/data" && return 0
  rm -rf "$dir/data" "$dir/socket"
  local home
  home=$(mktemp -d /tmp/cronologia-pgserver.XXXXXX)
  chown "$owner" "$home"
  install -d -m 0700 -o "$owner" "$home/data" "$home/socket"
  ln -s "$home/data" "$dir/data"
  ln -s "$home/socket" "$dir/socket"
}

refuse_foreign() {
  if [ -e "$dir" ] && [ ! -e "$marker" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
    echo "$dir is not a folder of $0; left alone" >&2
    exit 1
  fi
}

# The port of the kept server when there is one (its clients find it where they left it), else the first
# free port of a run of tries from a random start below the kernel's ephemeral range; the server itself is
# the judge (another program may take a port between a check and the bind).
start_on_free_port() {
  local base=$((20000 + RANDOM % 10000)) try port ports=()
  [ ! -f "$dir/last-port" ] || ports+=("$(cat "$dir/last-port")")
  for try in $(seq 0 19); do ports+=($((base + try))); done
  for port in "${ports[@]}"; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      continue # something listens there
    fi
    if as_owner "$bin/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 30 \
      -o "-p $port -k $home/socket -c listen_addresses=127.0.0.1" start >/dev/null; then
      echo "$port" >"$dir/port"
      rm -f "$dir/last-port"
      return 0
    fi
    grep -q 'could not bind\|Address already in use' "$home/server.log" || break
  done
  echo "The server in $dir did not start; its log:" >&2
  tail -n 20 "$home/server.log" >&2
  exit 1
}

start() {
  refuse_foreign
  "$here/setup.sh"
  if running; then
    echo "The server in $dir runs already, on port $(cat "$dir/port")"
    return 0
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  marker=$dir/.pgserver
  touch "$marker"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    remove_cluster_folders
    place_cluster_folders
    home=$(home_of)
    as_owner "$bin/initdb" -D "$home/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    cat >>"$home/data/postgresql.conf" <<'EOF'
# a test's or a demo's server: speed over durability, little memory
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 16MB
max_connections = 100
EOF
  fi
  home=$(home_of)
  install -m 0600 -o "$owner" /dev/null "$home/server.log"
  start_on_free_port
  echo "PostgreSQL runs in $dir: port $(cat "$dir/port") on 127.0.0.1, socket folder $dir/socket"
}

stop() {
  [ -e "$dir" ] || return 0
  refuse_foreign
  if running; then
    as_owner "$bin/pg_ctl" -D "$(home_of)/data" -m fast -w stop >/dev/null
  fi
  if [ "$keep" != --keep ]; then
    remove_cluster_folders
    rm -rf "$dir"
  elif [ -f "$dir/port" ]; then
    mv "$dir/port" "$dir/last-port"
  fi
}

case $command in
  start) start ;;
  stop) stop ;;
  status)
    if running; then
      cat "$dir/port"
    else
      echo "no server runs in $dir" >&2
      exit 1
    fi
    ;;
  *) usage ;;
esac
