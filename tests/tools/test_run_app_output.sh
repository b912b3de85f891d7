#!/usr/bin/env bash
# `make run` without a desktop session runs the client in a private D-Bus
# session whose error output passes through a filter: each line the client
# writes there must reach the caller while the client still runs, not when
# its output ends (a log written to a file or pipe otherwise holds the lines
# back, out of order with the others, and a client that ends abruptly seems
# to end without them). The client is a stand-in that writes one line to its
# error output and waits.
# usage: test_run_app_output.sh SOURCE_DIR
set -uo pipefail
src=${1:?the source folder}
command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null ||
  { echo "SKIP: no dbus-run-session or gnome-keyring-daemon"; exit 0; }
work=$(mktemp -d)
trap 'touch "$work/go"; rm -rf "$work"' EXIT
mkdir -p "$work/build/runner" "$work/home"
cat >"$work/build/runner/pelvaro" <<FAKE
#!/usr/bin/env bash
echo "stand-in: started" >&2
for _ in \$(seq 100); do [ -e "$work/go" ] && exit 0; sleep 0.1; done
FAKE
chmod +x "$work/build/runner/pelvaro"
# Any server and display: the stand-in uses neither.
env -u DBUS_SESSION_BUS_ADDRESS -u PELVARO_IN_DEV_SESSION HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
  PELVARO_API_BASE_URL=http://127.0.0.1:9 DISPLAY=:99 \
  bash "$src/tools/run-app.sh" "$work/build" >"$work/out" 2>"$work/err" &
run=$!
seen=0
for _ in $(seq 50); do
  grep -q "stand-in: started" "$work/err" && { seen=1; break; }
  sleep 0.1
done
touch "$work/go"
wait "$run"
if [ "$seen" = 1 ]; then
  echo "ok: the client's error line reached the caller while it ran"
  exit 0
fi
echo "FAIL: the client's error line was held back until it ended (in the end: $(grep -c "stand-in" "$work/err") lines)"
exit 1
