#!/usr/bin/env bash
# Builds the Debian package from the release build (build-package/) and checks it with lintian.
#   scripts/package.sh           the package, whose path it prints
#   scripts/package.sh --check   then installs it, runs the installed station (its version, and its demo
#                                offscreen for a few seconds), purges it and checks that nothing of it is
#                                left; as root only (CI), since it installs
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset package >/dev/null
cmake --build --preset package
rm -f build-package/cronologia_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/cronologia_*.deb)
lintian --fail-on error "$deb" || {
  echo "package.sh: lintian found errors in $deb" >&2
  exit 1
}
echo "$deb"
[ "${1:-}" = --check ] || exit 0
if [ "$(id -u)" != 0 ]; then
  echo "package.sh: the installed package is checked as root only: skipped"
  exit 0
fi

apt-get install -y --no-install-recommends "./$deb" >/dev/null
files=$(dpkg -L cronologia)
cronologia-host --version
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The desktop entry's command: the demo made in the user's data folder, the station shown, then closed, its
# session in the user's station log.
HOME=$home XDG_STATE_HOME=$home/.local/state QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' \
  cronologia-demo --close-after 3000
[ -f "$home/.local/share/plontari/demo/cronologia.db" ] || {
  echo "package.sh: the installed demo made no database" >&2
  exit 1
}
grep -q ' info cronologia.host: stopped$' "$home/.local/state/plontari/cronologia-host.log" || {
  echo "package.sh: the installed station logged no session" >&2
  exit 1
}
# The installed report of that demo's day, with no display.
(cd "$home/.local/share/plontari" && HOME=$home cronologia-report --demo --date "$(date +%F)" --out "$home/dia.pdf" >/dev/null)
[ -s "$home/dia.pdf" ] && [ -s "$home/dia-ritmo.png" ] || {
  echo "package.sh: the installed report wrote no PDF and charts" >&2
  exit 1
}
apt-get purge -y cronologia >/dev/null
left=0
while IFS= read -r path; do
  case $path in
    *cronologia*|*suitedb*) if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path" >&2; left=1; fi ;;
  esac
done <<<"$files"
[ "$left" = 0 ] || exit 1
echo "package.sh: installed, ran and purged $deb; nothing of it is left"
