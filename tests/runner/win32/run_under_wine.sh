#!/usr/bin/env bash
# Runs a Windows program under wine in a virtual X display, in a throwaway
# prefix of its own (two runs at once do not share one) whose user prefers
# dark apps (AppsUseLightTheme 0).
# usage: run_under_wine.sh PROGRAM.exe [ARGS...]
set -euo pipefail
program=$(realpath "$1")
shift
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-wineprefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers when the prefix is made, and no menu entries
# or file associations written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Nor a session bus started for the virtual display (it leaves its address
# under ~/.dbus); the checks need none.
export DBUS_SESSION_BUS_ADDRESS=disabled:
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -u
  # Making the prefix is chatty (and warns about the 32-bit half it lacks):
  # its words only matter when it fails.
  if ! wine reg add "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize" \
      /v AppsUseLightTheme /t REG_DWORD /d 0 /f >"$WINEPREFIX/setup.log" 2>&1; then
    cat "$WINEPREFIX/setup.log" >&2
    echo "run_under_wine: cannot set up the wine prefix" >&2
    exit 1
  fi
  wine "$0" "$@"
  code=$?
  wineserver -w
  exit $code
' "$program" "$@"
