#!/usr/bin/env bash
# A badge reader without a reader: a pseudo-terminal that the station opens as its serial port, and this
# terminal to type into. Every line typed here (a badge number, then Enter) reaches the station as a reading,
# ended by a carriage return as a reader ends it.
#
#   scripts/reader.sh        start it before the station (or press "Leitor CodBar" in the station after it)
#
# It points the station's reader settings ("PORT.INI" in the station's work folder, $TMPDIR/PLONTARI/) at the
# pseudo-terminal, and puts back the settings that were there when it ends (Ctrl+D or Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v socat >/dev/null || scripts/setup.sh
temporary=${TMPDIR:-/tmp}
case $temporary in /*) ;; *) temporary=/tmp ;; esac
work=${temporary%/}/PLONTARI
mkdir -p "$work"
chmod 700 "$work"
[ -O "$work" ] || { echo "reader.sh: $work is not yours: the station will not read it" >&2; exit 1; }
port_ini=$work/PORT.INI
device=$work/leitor-teclado
saved=""
if [ -f "$port_ini" ]; then
  saved=$(mktemp "$work/PORT.INI.XXXXXX")
  cp -p "$port_ini" "$saved"
fi
restore() {
  if [ -n "$saved" ]; then mv -f "$saved" "$port_ini"; else rm -f "$port_ini"; fi
}
trap restore EXIT
(umask 077; printf '[ComPort]\r\nPort=%s\r\nBaudRate=9600\r\n' "$device" >"$port_ini")
echo "The station reads $device. Type a badge number and Enter (the demo's badges today: 1 to 600);"
echo "Ctrl+D ends."
# The terminal edits a line until Enter; each goes out with CR LF; the station ends a reading at the CR and drops the LF before the next.
socat -u STDIN "PTY,link=$device,raw,echo=0,mode=600,crlf"
