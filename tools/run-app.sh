#!/usr/bin/env bash
# Starts the development server (unless another server is configured) and the client.
set -euo pipefail
build=${1:-build}
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
devserver="$build/tests/support/devserver/pelvaro-devserver"
settings="${PELVARO_SETTINGS_FILE:-${XDG_CONFIG_HOME:-$HOME/.config}/Pelvaro/deployment.ini}"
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
  "$devserver" --port "$port" --bot-after-ms 5000 --user "$dev_user" &
  server_pid=$!
  export PELVARO_API_BASE_URL="http://127.0.0.1:$port"
  export PELVARO_WS_URL="ws://127.0.0.1:$port/ws"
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
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/runner/pelvaro" "${@:2}"
fi
"$build/runner/pelvaro" "${@:2}"
