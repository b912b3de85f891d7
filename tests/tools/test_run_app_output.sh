#!/usr/bin/env bash
# `make run` without a desktop session runs the client in a private D-Bus
# session whose error output passes through a filter: each line the client
# writes there must reach the caller while the client still runs, not when
# its output ends (a log written to a file otherwise holds the lines back,
# out of order with the others). And when the client ends, with a display or
# under Xvfb, the development server it started ends too. The client and the
# server are stand-ins: the client writes one line to its error output and
# waits; the server waits.
# usage: test_run_app_output.sh SOURCE_DIR
set -uo pipefail
src=${1:?the source folder}
command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null ||
  { echo "SKIP: no dbus-run-session or gnome-keyring-daemon"; exit 0; }
work=$(mktemp -d)
trap 'touch "$work/go"; [ -s "$work/server.pid" ] && kill "$(cat "$work/server.pid")" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/build/runner" "$work/build/tests/support/devserver" "$work/home"
cat >"$work/build/runner/pelvaro" <<FAKE
#!/usr/bin/env bash
echo "stand-in: started" >&2
for _ in \$(seq 100); do [ -e "$work/go" ] && exit 0; sleep 0.1; done
FAKE
cat >"$work/build/tests/support/devserver/pelvaro-devserver" <<FAKE
#!/usr/bin/env bash
echo \$\$ >"$work/server.pid"
exec sleep 60
FAKE
chmod +x "$work/build/runner/pelvaro" "$work/build/tests/support/devserver/pelvaro-devserver"
failed=0
run() {  # NAME DISPLAY ("" for none: Xvfb)
  rm -f "$work/go" "$work/server.pid" "$work/err"
  env -u DBUS_SESSION_BUS_ADDRESS -u PELVARO_IN_DEV_SESSION -u PELVARO_API_BASE_URL -u WAYLAND_DISPLAY \
    HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    PELVARO_DEV_PORT=9 DISPLAY="$2" bash "$src/tools/run-app.sh" "$work/build" >/dev/null 2>"$work/err" &
  local app=$! seen=0
  for _ in $(seq 80); do
    grep -q "stand-in: started" "$work/err" && { seen=1; break; }
    sleep 0.1
  done
  touch "$work/go"
  wait "$app"
  if [ "$seen" = 1 ]; then echo "ok: $1: the client's error line reached the caller while it ran"
  else echo "FAIL: $1: the client's error line was held back until it ended"; failed=1; fi
  local server
  server=$(cat "$work/server.pid" 2>/dev/null)
  if [ -z "$server" ]; then echo "FAIL: $1: the server did not start"; failed=1
  elif for _ in $(seq 20); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done; kill -0 "$server" 2>/dev/null; then echo "FAIL: $1: the server still runs after the client ended"; failed=1
  else echo "ok: $1: the server ended with the client"; fi
}
run "a display" :99
command -v xvfb-run >/dev/null && run "no display, under Xvfb" ""
exit "$failed"
