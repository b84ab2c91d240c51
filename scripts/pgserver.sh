#!/usr/bin/env bash
# A private PostgreSQL 15 server in a folder: the demo's and a small plant's server engine, and the tests'.
#
#   scripts/pgserver.sh start DIR [--throwaway]  a new cluster in DIR (or the one DIR already holds), running
#   scripts/pgserver.sh stop DIR [--keep]        stops it and removes DIR (--keep: stops it, keeps its data)
#   scripts/pgserver.sh status DIR               exit 0 when it runs; prints its port
#
# The server acknowledges a commit only once it is on disk (fsync, synchronous_commit and full_page_writes
# on), so a save a station showed as saved survives a crash of the server or of the machine. --throwaway
# is for the test suite's own cluster only: it turns the three off for speed, and a crash may then lose
# commits the server acknowledged, or the whole cluster. The choice is made at every start (data/
# pgserver.conf is written again), so a start without it makes any cluster durable, an older one included.
#
# DIR holds data/ (the cluster), socket/ (its Unix socket, mode 0700), port (the TCP port on 127.0.0.1: a
# free one when the cluster is made, then the cluster's for good, since stations are configured with it),
# server.log (appended to, never emptied, so a crash's record stays) and server.crt (the server's
# self-signed certificate for localhost, 127.0.0.1 and ::1, made once: the root a client verifies TLS
# against; its key stays in data/). Superuser "postgres": trusted on the socket, whose folder's mode is the
# gate; logins on TCP need their password (scram-sha-256), so a station with a wrong one is refused; TLS is
# the client's choice. PostgreSQL refuses to run as root: when the caller is root (CI) the cluster runs as
# the user postgres, else as the caller.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=/usr/lib/postgresql/15/bin

usage() {
  cat >&2 <<EOF
usage: $0 start DIR [--throwaway] | stop DIR [--keep] | status DIR
  --throwaway  the test suite's cluster only: fsync, synchronous_commit and full_page_writes off; a crash
               may lose commits the server acknowledged
  --keep       stop keeps the data; the next start takes the same port
EOF
  exit 2
}

[ $# -ge 2 ] && [ $# -le 3 ] || usage
command=$1
dir=$2
option=${3:-}
case "$command $option" in
  "start " | "start --throwaway" | "stop " | "stop --keep" | "status ") ;;
  *) usage ;;
esac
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

# The PID in the cluster's lock file, when there is one.
lock_pid() {
  head -n 1 "$(home_of)/data/postmaster.pid" 2>/dev/null || true
}

# A killed postmaster stays a zombie until whoever adopted it reaps it (this machine's first process does so
# late, a container's may never): it holds nothing then, but pg_ctl takes it for a running server.
alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

running() {
  [ -f "$dir/data/PG_VERSION" ] || return 1
  local pid
  pid=$(lock_pid)
  [ -n "$pid" ] && alive "$pid" && as_owner "$bin/pg_ctl" -D "$(home_of)/data" status >/dev/null 2>&1
}

remove_cluster_folders() {
  local home
  home=$(home_of)
  [ "$home" = "$dir" ] || rm -rf "$home"
  rm -rf "$dir/data" "$dir/socket"
  [ ! -L "$dir/server.log" ] || rm -f "$dir/server.log"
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

# The settings this script owns, written at every start from its option. postgresql.conf includes them last,
# so they win over its own lines (a DBA's ALTER SYSTEM still wins over both).
write_settings() {
  local conf=$home/data/postgresql.conf
  # Clusters made before the include carry the throw-away settings appended to postgresql.conf.
  as_owner sed -i "/^# a test's or a demo's server: speed over durability, little memory\$/,/^max_connections = 100\$/d" \
    "$conf"
  grep -qx "include = 'pgserver.conf'" "$conf" || echo "include = 'pgserver.conf'" | as_owner tee -a "$conf" >/dev/null
  {
    echo "# Written by scripts/pgserver.sh at every start: a change here is lost (ALTER SYSTEM keeps one)."
    if [ "$option" = --throwaway ]; then
      echo "# The test suite's throw-away cluster: a commit is acknowledged before it is on disk, and pages"
      echo "# may tear. A crash may lose saves the stations showed as saved, or the whole cluster."
      printf 'fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n'
    else
      echo "# A commit is acknowledged once it is on disk: a save a station showed as saved survives a crash."
      printf 'fsync = on\nsynchronous_commit = on\nfull_page_writes = on\n'
    fi
    printf 'shared_buffers = 16MB\nmax_connections = 100\n'
    printf "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n"
  } | as_owner tee "$home/data/pgserver.conf" >/dev/null
}

# The server's certificate, made once per cluster. The server refuses a key others can read; the copy in
# DIR is what a client names as its root (sslmode=verify-full, sslrootcert=DIR/server.crt).
make_certificate() {
  local data=$home/data out
  if [ ! -f "$data/server.key" ] || [ ! -f "$data/server.crt" ]; then
    out=$( (umask 077 && as_owner openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
      -days 3650 -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1 \
      -keyout "$data/server.key" -out "$data/server.crt") 2>&1) ||
      { echo "$out" >&2; exit 1; }
  fi
  install -m 0644 "$data/server.crt" "$dir/server.crt"
}

# Something accepts connections on the port on loopback.
port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

port_refused() {
  cat >&2 <<EOF
The server in $dir did not start: its port $1 on 127.0.0.1 is held by another process. Its stations
connect to that port, so the server does not move by itself. Stop that process (ss -ltnp 'sport = :$1'
names it) and start again; or move the server: write a free port to $dir/port, start, and give every
station the new port.
EOF
  exit 1
}

log_size() {
  stat -c %s "$home/server.log"
}

# What the server wrote to its log from byte offset $1 on: the log keeps every earlier start.
log_since() {
  tail -c "+$(($1 + 1))" "$home/server.log"
}

# One start on port $1; pg_ctl's own words in $launched.
launch() {
  launched=$(as_owner "$bin/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
    -o "-p $1 -k $home/socket -c listen_addresses=127.0.0.1" start 2>&1)
}

failed() {
  echo "The server in $dir did not start: $launched" >&2
  echo "Its log since:" >&2
  log_since "$1" | tail -n 20 >&2
  exit 1
}

# The cluster's own port. After a crash its old processes may still be there for a moment (dying, or dead
# and not yet reaped) and hold the lock file or the shared memory: wait for them rather than fail.
start_on_own_port() {
  local port=$1 deadline=$((SECONDS + 30)) size pid
  while :; do
    pid=$(lock_pid)
    if [ -n "$pid" ] && [ -e "/proc/$pid" ] && ! alive "$pid" && [ $SECONDS -lt $deadline ]; then
      sleep 0.2
      continue
    fi
    port_taken "$port" && port_refused "$port"
    size=$(log_size)
    launch "$port" && return 0
    log_since "$size" | grep -q 'could not bind\|Address already in use' && port_refused "$port"
    if log_since "$size" | grep -q 'lock file .* already exists\|pre-existing shared memory block' &&
      [ $SECONDS -lt $deadline ]; then
      sleep 0.5
      continue
    fi
    failed "$size"
  done
}

# A new cluster's port: the first free one of a run of tries from a random start below the kernel's
# ephemeral range; the server itself is the judge (another program may take a port between a check and
# the bind).
start_on_free_port() {
  local base=$((20000 + RANDOM % 10000)) port size
  for port in $(seq "$base" $((base + 19))); do
    port_taken "$port" && continue
    size=$(log_size)
    if launch "$port"; then
      echo "$port" >"$dir/port"
      return 0
    fi
    log_since "$size" | grep -q 'could not bind\|Address already in use' || failed "$size"
  done
  echo "The server in $dir did not start: no free port from $base to $((base + 19))" >&2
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
    local sync=()
    [ "$option" != --throwaway ] || sync=(--no-sync)
    as_owner "$bin/initdb" -D "$home/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 "${sync[@]}" >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  home=$(home_of)
  [ -e "$home/server.log" ] || install -m 0600 -o "$owner" /dev/null "$home/server.log"
  [ "$home" = "$dir" ] || [ -L "$dir/server.log" ] || ln -s "$home/server.log" "$dir/server.log"
  make_certificate
  write_settings
  # Kept by stop --keep before the port became the cluster's for good.
  [ -f "$dir/port" ] || [ ! -f "$dir/last-port" ] || mv "$dir/last-port" "$dir/port"
  if [ -f "$dir/port" ]; then
    local port
    port=$(cat "$dir/port")
    [[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
      { echo "$dir/port does not hold a port number: $port" >&2; exit 1; }
    start_on_own_port "$port"
  else
    start_on_free_port
  fi
  local kind="durable"
  [ "$option" != --throwaway ] || kind="throw-away (fsync off)"
  echo "PostgreSQL runs in $dir: port $(cat "$dir/port") on 127.0.0.1, socket folder $dir/socket, $kind"
}

stop() {
  [ -e "$dir" ] || return 0
  refuse_foreign
  if running; then
    as_owner "$bin/pg_ctl" -D "$(home_of)/data" -m fast -w stop >/dev/null
  fi
  if [ "$option" != --keep ]; then
    remove_cluster_folders
    rm -rf "$dir"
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
esac
