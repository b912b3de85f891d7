#!/usr/bin/env bash
# Runs the whole suite inside a private D-Bus session with an unlocked key store,
# so secure-storage tests talk to a real Secret Service. The key store lives in a
# throw-away data directory: a login keyring is created (and unlocked) with a
# fixed password, which needs no prompt and leaves nothing behind.
set -euo pipefail
build=${1:-build}
shift || true
jobs=$(nproc)
keyhome=$(mktemp -d)
trap 'rm -rf "$keyhome"' EXIT
mkdir -p "$keyhome/data" "$keyhome/run"
chmod 700 "$keyhome/run"
dbus-run-session -- bash -c '
  set -e
  export XDG_DATA_HOME="$2/data" XDG_RUNTIME_DIR="$2/run"
  eval "$(printf "pelvaro-tests" | gnome-keyring-daemon --daemonize --unlock --components=secrets 2>/dev/null | sed "s/^/export /")" || true
  cd "$0"
  ctest --output-on-failure -j "$1" "${@:3}"
' "$build" "$jobs" "$keyhome" "$@"
