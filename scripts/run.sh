#!/usr/bin/env bash
# Installs, builds, creates the demo database when there is none, and opens the station on it.
# Without a display the station runs on Qt's VNC platform: connect a VNC viewer to localhost:5900.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  port=${VNC_PORT:-5900}
  export QT_QPA_PLATFORM="vnc:size=1024x768:port=$port"
  echo "No display found: the station runs on a VNC server. Open a VNC viewer on localhost:$port"
  echo "(for example: vncviewer localhost:$port). Press Ctrl+C here to stop it."
fi
exec build/tools/host/cronologia-host --demo "$@"
