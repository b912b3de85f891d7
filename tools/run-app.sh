#!/usr/bin/env bash
# Starts the development server (unless another server is configured) and the client.
set -euo pipefail
build=${1:-build}
# Without a desktop session (a server or a fresh root shell) there is no key
# store: run inside a private D-Bus session with a development keyring of its
# own, kept between runs so a saved sign-in survives a restart.
# Its error output is filtered line by line: a log written to a file or pipe
# gets the client's lines as they come, in order with the others.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${PELVARO_IN_DEV_SESSION:-}" ] && command -v dbus-run-session >/dev/null &&
  command -v gnome-keyring-daemon >/dev/null; then
  export PELVARO_IN_DEV_SESSION=1
  export PELVARO_DEV_KEYRING_HOME="${PELVARO_DEV_KEYRING_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/pelvaro-dev-keyring}"
  mkdir -p "$PELVARO_DEV_KEYRING_HOME"
  exec dbus-run-session -- bash -c '
    eval "$(printf "%s" "${PELVARO_DEV_KEYRING_PASSWORD:-pelvaro-dev}" |
      XDG_DATA_HOME="$PELVARO_DEV_KEYRING_HOME" gnome-keyring-daemon --unlock --components=secrets 2>/dev/null |
      sed "s/^/export /")"
    exec bash "$0" "$@"
  ' "$0" "$@" 2> >(grep --line-buffered -v "Failed to set fd limit" >&2)
fi
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
devserver="$build/tests/support/devserver/pelvaro-devserver"
settings="${PELVARO_SETTINGS_FILE:-${XDG_CONFIG_HOME:-$HOME/.config}/Pelvaro/Pelvaro/deployment.ini}"
configured=""
if [ -n "${PELVARO_API_BASE_URL:-}" ]; then
  configured=yes
elif [ -f "$settings" ] && grep -Eq '^[[:space:]]*api_base_url[[:space:]]*=[[:space:]]*[^[:space:]]' "$settings"; then
  configured=yes
fi
if [ -z "$configured" ] && [ -x "$devserver" ]; then
  port=${PELVARO_DEV_PORT:-18787}
  # One e-mail account to sign in with (the app itself starts as a guest).
  dev_user=${PELVARO_DEV_USER:-demo@example.com:demo1234}
  echo "Development server account: ${dev_user%%:*} / password ${dev_user#*:}" >&2
  "$devserver" --port "$port" --bot-after-ms 5000 --live-rooms 3 --user "$dev_user" --seed-community --group-chatter-ms 20000 --warm-engine \
    --friends p01@dev.local,p02@dev.local,p03@dev.local &
  server_pid=$!
  export PELVARO_API_BASE_URL="http://127.0.0.1:$port"
  export PELVARO_WS_URL="ws://127.0.0.1:$port/ws"
  # The development server also stands in for the image host.
  export PELVARO_IMAGE_HOST_URL="${PELVARO_IMAGE_HOST_URL:-http://127.0.0.1:$port}"
  # Shared game links point at it as well.
  export PELVARO_WEB_HOST_URL="${PELVARO_WEB_HOST_URL:-http://127.0.0.1:$port}"
  sleep 0.5
fi
# The developer engine console runs the build's engine layout (the UCI shim
# over fairy-stockfish) unless a deployment names its own engine folder.
if [ -z "${PELVARO_ENGINE_DIR:-}" ] && [ -d "$build/engines" ]; then
  export PELVARO_ENGINE_DIR="$(cd "$build/engines" && pwd)"
fi
# Links of the app's scheme open this build.
bash "$(dirname "$0")/install-desktop-entry.sh" "$build/runner/pelvaro" || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the client under Xvfb." >&2
  # Not exec'd: the server started above ends with the client.
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/runner/pelvaro" "${@:2}"
  exit
fi
"$build/runner/pelvaro" "${@:2}"
