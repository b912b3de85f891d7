#!/usr/bin/env bash
# Runs the whole suite inside a private D-Bus session with an unlocked
# key store, so secure-storage tests talk to a real Secret Service.
set -euo pipefail
build=${1:-build}
shift || true
jobs=$(nproc)
exec dbus-run-session -- bash -c '
  set -e
  export $(printf "" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null) >/dev/null 2>&1 || true
  cd "$0"
  ctest --output-on-failure -j "$1" "${@:2}"
' "$build" "$jobs" "$@"
