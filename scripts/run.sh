#!/usr/bin/env bash
# Installs, builds, creates the demo database when there is none, and opens the station on it.
# Without a display the station runs on Qt's VNC platform: connect a VNC viewer to localhost:5900.
# --server: the demo plant on a private PostgreSQL server in demo-server/ instead, started for the station
# and stopped when it closes (its data kept).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --server ]; then
  shift
  on_server=yes
fi
# Only what the station needs: the host, the module it loads and the tool that makes the server's demo.
scripts/build.sh default cronologia-host cronologia suitedb-tool
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  port=${VNC_PORT:-5900}
  export QT_QPA_PLATFORM="vnc:size=1024x768:port=$port"
  echo "No display found: the station runs on a VNC server. Open a VNC viewer on localhost:$port"
  echo "(for example: vncviewer localhost:$port). Press Ctrl+C here to stop it."
fi
[ -n "${on_server:-}" ] || exec build/tools/host/cronologia-host --demo "$@"

# The demo on the server: the host's demo login (OPERADOR, company 1) with random passwords, kept with the
# cluster in files only their owner reads.
folder=$PWD/demo-server
scripts/pgserver.sh start "$folder"
trap 'scripts/pgserver.sh stop "$folder" --keep' EXIT
port=$(cat "$folder/port")
random_text() { LC_ALL=C tr -dc 'A-Z0-9' < <(head -c 4096 /dev/urandom) | cut -c "1-$1"; }
if [ ! -f "$folder/credentials" ]; then
  (umask 077
    printf 'USER=OPERADOR\nPASSWORD=%s\nROLE_PASSWORD=%s\n' "$(random_text 24)" "$(random_text 29)" \
      >"$folder/credentials")
fi
user=$(sed -n 's/^USER=//p' "$folder/credentials")
password=$(sed -n 's/^PASSWORD=//p' "$folder/credentials")
role_password=$(sed -n 's/^ROLE_PASSWORD=//p' "$folder/credentials")
(umask 077; printf '[Database]\nDriver=QPSQL\nRolePassword=%s\n' "$role_password" >"$folder/cronologia.ini")
as_admin() { psql -h "$folder/socket" -p "$port" -U postgres -Atq "$@"; }
loaded=$(as_admin -c "SELECT 1 FROM pg_database WHERE datname = 'suite'" postgres)
# A demo database made before the role's gate lets its login take the role by membership: made again.
current_bounds="SELECT 1 FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase
  WHERE d.datname = 'suite' AND 'idle_in_transaction_session_timeout=5s' = ANY (s.setconfig)"
if [ -n "$loaded" ] && { [ -z "$(as_admin -c "SELECT 1 FROM pg_proc WHERE proname = 'papel_confere'" suite)" ] ||
  [ -z "$(as_admin -c "$current_bounds" postgres)" ]; }; then
  echo "The demo database was made by an older version; it is made again"
  as_admin -c "DROP DATABASE suite" postgres
  loaded=
fi
if [ -z "$loaded" ]; then
  echo "Loading the demo plant into the database suite (once)"
  PGUSER=postgres SUITEDB_USER=$user SUITEDB_PASSWORD=$password SUITEDB_ROLE_PASSWORD=$role_password \
    build/tools/suitedb/suitedb-tool demo --server ":$port/suite" --socket "$folder/socket"
fi
# Today's badges, as the embedded demo: a demo loaded on an earlier day moves to today.
PGUSER=postgres build/tools/suitedb/suitedb-tool today --server ":$port/suite" --socket "$folder/socket"
CRONOLOGIA_CONFIG=$folder/cronologia.ini CRONOLOGIA_PASSWORD=$password \
  build/tools/host/cronologia-host --database "127.0.0.1:$port/suite" --user "$user" --company 1 "$@"
