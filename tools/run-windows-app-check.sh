#!/usr/bin/env bash
# Installs the Windows installer silently into a fresh wine prefix, starts the
# installed program under wine in Xvfb against the Linux development server,
# and checks it the way a player would see it, with screenshots: the window
# and its size, a guest signed in over HTTP and the WebSocket, the first
# start's introduction left by its Skip, the sign-in kept in the credential
# store across a restart, an online game against the server's bot played by
# the mouse to its result, the language switch in the window's title, the
# title bar following the light/dark preference (also when it changes while
# the program runs), the runner's console and DPI steps, and the start time
# against the Linux build in the same run.
#
# usage: run-windows-app-check.sh INSTALLER LINUX_BUILD OUT_DIR
#   INSTALLER    the setup .exe of `make windows`
#   LINUX_BUILD  the Linux build folder (its development server and program)
#   OUT_DIR      screenshots and logs
set -euo pipefail
# One block, read whole before it runs.
{
root=$(cd "$(dirname "$0")/.." && pwd)
installer=$(realpath "${1:?usage: run-windows-app-check.sh INSTALLER LINUX_BUILD OUT_DIR}")
linux_build=$(realpath "${2:?linux build folder}")
out=$(realpath -m "${3:?out dir}")
mkdir -p "$out"
devserver=$linux_build/tests/support/devserver/pelvaro-devserver
[ -x "$devserver" ] || { echo "no development server in $linux_build (make build)" >&2; exit 1; }
for tool in wine wineserver Xvfb xdotool import convert x86_64-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/windows-packages.txt)" >&2; exit 1; }
done

# A prefix of this run only: nothing of an earlier run's install or sign-in counts.
prefix=$(mktemp -d /tmp/pelvaro-wine.XXXXXX)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install prompts: the program needs neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="
server_pid="" xvfb_pid=""
cleanup() {
  local rc=$?
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$prefix"
  exit $rc
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
failures=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
shot() { import -window root "$out/$1.png"; echo "screenshot $out/$1.png"; }

echo "=== prefix"
start=$(date +%s)
wineboot -i >/dev/null 2>&1
wineserver -w
echo "prefix ready in $(($(date +%s) - start)) s"

echo "=== silent install"
wine "$installer" /S >"$out/install.log" 2>&1
wineserver -w
appdata=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir=$(winepath -u "$appdata\\Programs\\Pelvaro" 2>/dev/null)
has_layout() { [ -f "$install_dir/pelvaro.exe" ] && [ -f "$install_dir/data/app.so" ] && [ -d "$install_dir/data/assets" ]; }
check "installed to %LOCALAPPDATA%\\Programs\\Pelvaro" has_layout
scheme() { wine reg query 'HKCU\Software\Classes\pelvaro\shell\open\command' 2>/dev/null | grep -q 'pelvaro.exe'; }
check "pelvaro: links registered for the user" scheme
uninstaller() { [ -f "$install_dir/uninstall.exe" ] && wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvaro' >/dev/null 2>&1; }
check "uninstaller registered" uninstaller
menu() { find "$prefix/drive_c/users" -path '*Start Menu*' -name 'Pelvaro.lnk' | grep -q .; }
check "Start menu entry" menu

# Wine's registry tool changes a setting without telling the windows, as
# Windows' own settings do; this tells them.
broadcast=$out/broadcast_setting_change.exe
x86_64-w64-mingw32-gcc -O2 -municode -static -o "$broadcast" "$root/tools/win32/broadcast_setting_change.c"
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
apps_use_light_theme() { wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
# The user prefers dark before the first start.
apps_use_light_theme 0

echo "=== development server"
port=$((20000 + RANDOM % 20000))
"$devserver" --port "$port" --bot-after-ms 2000 >"$out/devserver.log" 2>&1 &
server_pid=$!
sleep 1
export PELVARO_API_BASE_URL="http://127.0.0.1:$port" PELVARO_WS_URL="ws://127.0.0.1:$port/ws"
export PELVARO_IMAGE_HOST_URL="http://127.0.0.1:$port" PELVARO_WEB_HOST_URL="http://127.0.0.1:$port"
export PELVARO_AUDIO_OUTPUT=null
# Qt's messages to standard error, not the debugger channel (no console here).
export QT_FORCE_STDERR_LOGGING=1

# Waits up to 20 s for a pattern in a log.
seen_in() {  # seen_in LOG PATTERN
  for _ in $(seq 200); do grep -Eq "$2" "$1" && return 0; sleep 0.1; done
  return 1
}
alive() { kill -0 "$(cat "$1.pid")" 2>/dev/null; }

# Starts a program and waits for its first frame; prints the milliseconds
# (its process id goes to LOG.pid).
first_frame() {  # first_frame LOG COMMAND...
  local log=$1; shift
  local t0=$(date +%s%N)
  "$@" >"$log" 2>&1 &
  local pid=$!
  echo $pid >"$log.pid"
  for _ in $(seq 600); do
    grep -Eq "first frame|first_frame status=ok" "$log" && { echo $(( ($(date +%s%N) - t0) / 1000000 )); return 0; }
    kill -0 $pid 2>/dev/null || { echo "exited" >&2; tail -20 "$log" >&2; return 1; }
    sleep 0.1
  done
  echo "no first frame" >&2
  return 1
}

echo "=== first start under wine"
wine_ms=$(first_frame "$out/wine-run1.log" wine "$install_dir/pelvaro.exe")
echo "first frame under wine after $wine_ms ms"
sleep 1
shot windows-first-frame
run1=$out/wine-run1.log
console_step() { grep -Eq '\[Runner\] console: [^;]+; COM single-threaded apartment: result 0x0000000[01]' "$run1"; }
check "console and COM steps ran" console_step
# Wine 8 has no v2 context: per monitor (awareness 2) is what it gives.
dpi_step() {
  grep -Eq '\[Runner\] dpi: manifest PerMonitorV2, awareness 2, per-monitor v2 context (yes|unknown to this system)' "$run1" &&
    grep -q '\[HostWindow\] dpi: awareness 2, 96 dpi (scale 1.00)' "$run1"
}
check "per-monitor DPI v2 from the manifest, the window per monitor at 96 dpi" dpi_step
dark_at_start() { grep -q '\[HostWindow\] title bar: dark (start), immersive dark mode 1' "$run1"; }
check "AppsUseLightTheme 0 at start: dark title bar asked for" dark_at_start
window=$(xdotool search --name '^Pelvaro' | head -1 || true)
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.8; }

echo "=== the introduction, left by its Skip"
# A fresh install meets the companion first; the Skip pill is at the top right.
onboarding() { seen_in "$run1" '"route":"/onboarding","feature":"navigation"'; }
check "a first start shows the introduction" onboarding
sleep 3
shot windows-onboarding
# Her greeting and the reward pass by themselves in about 8 s; the guided
# game's words end in an emoji, which is where Qt's GDI font engine fell
# over. The Skip comes after that.
sleep 9
shot windows-onboarding-game
guided_game() { alive "$run1" && ! grep -q 'Unhandled page fault' "$run1"; }
check "the introduction reaches its guided game (an emoji in its words)" guided_game
click 1228 24                                   # Skip
home_after_skip() { seen_in "$run1" '"route":"/","feature":"navigation"'; }
check "Skip leads to Home" home_after_skip
sleep 4
skip_survived() { alive "$run1" && ! grep -q 'Unhandled page fault' "$run1"; }
check "the program lives on after the Skip" skip_survived
shot windows-home
size() { xdotool getwindowgeometry "$window" | grep -q 'Geometry: 1280x720'; }
check "window 1280x720" size
title() { xdotool getwindowname "$window" | grep -q '^Pelvaro'; }
check "window title" title
signed_in() { grep -q 'Guest login successful' "$out/wine-run1.log" && grep -q 'WS connected' "$out/wine-run1.log"; }
check "guest signed in over HTTP and the WebSocket" signed_in

echo "=== restart"
wineserver -k || true
sleep 1
first_frame "$out/wine-run2.log" wine "$install_dir/pelvaro.exe" >/dev/null
sleep 5
shot windows-restarted
run2=$out/wine-run2.log
no_second_intro() { seen_in "$run2" '"route":"/","feature":"navigation"' && ! grep -q '"route":"/onboarding"' "$run2"; }
check "the Skip is kept: a restart goes straight to Home" no_second_intro
# The second start reads the sign-in from the credential store and comes
# back as the same guest.
player() { grep -o 'fromJson: username=[^,]*' "$1" | head -1; }
kept() {
  grep -q '"hasSavedCredentials":true' "$out/wine-run2.log" && [ -n "$(player "$out/wine-run1.log")" ] &&
    [ "$(player "$out/wine-run1.log")" = "$(player "$out/wine-run2.log")" ]
}
check "restart keeps the session through the credential store" kept

echo "=== an online game against the server's bot, through the mouse"
# Points are the window's own (1280x720), where the screens put them.
seen() { seen_in "$run2" "$1"; }
last_route() { grep -oE '"route":"[^"]*","feature":"navigation"' "$out/wine-run2.log" | tail -1 | cut -d'"' -f4; }
window=$(xdotool search --name '^Pelvaro' | head -1 || true)
seen '"route":"/","feature":"navigation"' || true
sleep 2
click 1228 32                                   # the home tour's skip
click 974 439                                   # Play Now, in the play panel beside the cards
seen '"newStatus":"playing"' && sleep 1 && seen 'room:move:broadcast' || true
shot windows-game-started
# The middle pawn one step; as Black the player waits for the bot's first
# move, which a loaded machine makes late, so the pair is tried again.
moved() { grep -Eq '"event":"room:move:response"[^}]*"ok":true' "$run2"; }
for _ in $(seq 20); do
  click 953 455; click 953 392
  moved && break
  sleep 1
done
check "a move by the mouse reaches the server" moved
sleep 1
shot windows-game
click 582 662; click 485 507; click 750 427     # menu, resign, confirm
result() { seen '"event":"room:game:result"'; }
check "the game ends with a result from the server" result
sleep 2
shot windows-game-result

echo "=== language"
click 837 550                                   # Home
for _ in $(seq 100); do [ "$(last_route)" = / ] && break; sleep 0.1; done
sleep 2
shot windows-home-again
click 1228 32                                   # the tour's skip, if it shows again
click 1184 136                                  # quick settings (the gear on the top bar)
sleep 1
click 380 335; click 545 427                    # Language (first row of the two columns), Vietnamese
sleep 1
named() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
check "Vietnamese names the window Ostravel" named Ostravel
shot windows-vietnamese
click 380 335; click 545 373                    # Language, English
sleep 1
check "English names it Pelvaro again" named Pelvaro

echo "=== the title bar follows the light/dark preference while running"
# Xvfb has no window manager to draw a title bar, and wine's attribute call
# draws nothing: what the window asked for is in its log.
apps_use_light_theme 1
wine "$broadcast" ImmersiveColorSet >/dev/null 2>&1
light_live() { seen "\[HostWindow\] title bar: light \(setting change\), immersive dark mode 0"; }
check "AppsUseLightTheme 1 and the colour-set change: light title bar asked for" light_live
apps_use_light_theme 0
wine "$broadcast" --colorization >/dev/null 2>&1
dark_live() { seen "\[HostWindow\] title bar: dark \(colorization change\), immersive dark mode 1"; }
check "AppsUseLightTheme 0 and the colorization change: dark title bar asked for" dark_live

echo "=== file properties, the credential store's names"
reader=$out/read_version.exe
x86_64-w64-mingw32-gcc -O2 -municode -static -o "$reader" "$root/tools/win32/read_version.c" -lversion
for file in pelvaro.exe data/app.so; do
  echo "-- $file"; wine "$reader" "$install_dir/$file" 2>/dev/null | tr -d '\r'
done | tee "$out/file-properties.txt"
properties() {
  grep -A6 -- '-- pelvaro.exe' "$out/file-properties.txt" | grep -q 'FileDescription: Pelvaro$' &&
    grep -A7 -- '-- data/app.so' "$out/file-properties.txt" | grep -q 'FileDescription: Pelvaro app library' &&
    grep -A7 -- '-- data/app.so' "$out/file-properties.txt" | grep -q 'Type: library' &&
    [ "$(grep -c 'ProductName: Pelvaro' "$out/file-properties.txt")" = 2 ]
}
check "version resources of the program and the app library" properties
# Wine's credential store keeps one registry key per entry, named by its target.
lister=$out/credentials.exe
x86_64-w64-mingw32-gcc -O2 -municode -static -o "$lister" "$root/tools/win32/credentials.c" -ladvapi32
credentials() { wine "$lister" list 2>/dev/null | tr -d '\r'; }
credentials | tee "$out/credential-names.txt"
product_named() {
  grep -qx 'Pelvaro/saved_auth_credentials' "$out/credential-names.txt" &&
    ! grep -qx 'saved_auth_credentials\|secure.auth_access_token\|secure.auth_refresh_token' "$out/credential-names.txt"
}
check "the saved sign-in is filed under Pelvaro/ in the credential store" product_named

echo "=== 20 closes by Alt+F4, in an online game with sound"
# Real audio output here: the media stack is part of what must stop.
closes=$out/closes.txt
: > "$closes"
for i in $(seq 20); do
  log=$out/wine-close$i.log
  if ! PELVARO_AUDIO_OUTPUT= first_frame "$log" wine "$install_dir/pelvaro.exe" >/dev/null; then
    echo "close $i: no first frame" >> "$closes"; continue
  fi
  pid=$(cat "$log.pid")
  window=$(xdotool search --name '^Pelvaro' | head -1 || true)
  seen_in "$log" '"route":"/","feature":"navigation"' || true
  sleep 1.5
  # A first start after an install can take the first clicks while Home still settles: try again.
  for _ in 1 2 3; do
    click 1228 32                               # the home tour's skip
    click 974 439                               # Play Now
    for _ in $(seq 30); do grep -q 'matchmaking' "$log" && break 2; sleep 0.1; done
  done
  seen_in "$log" '"newStatus":"playing"' || true
  sleep 0.5
  click 640 360                                 # focus (and a tap on the board)
  t0=$(date +%s%N)
  xdotool key --clearmodifiers alt+F4
  ended=""
  for _ in $(seq 500); do kill -0 "$pid" 2>/dev/null || { ended=yes; break; }; sleep 0.02; done
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  playing=$(grep -q '"newStatus":"playing"' "$log" && echo "in a game" || echo "not in a game")
  # The watchdog is the safety net: a normal close ends before it.
  grep -q 'Exit forced' "$log" && playing="$playing, ended by the watchdog"
  if [ -n "$ended" ]; then echo "close $i: ended after $ms ms ($playing)" >> "$closes"
  else echo "close $i: still running after $ms ms ($playing)" >> "$closes"; kill -9 "$pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  sleep 0.5
done
cat "$closes"
all_prompt() {
  [ "$(grep -c 'ended after' "$closes")" = 20 ] &&
    ! awk '/ended after/ { if ($5 + 0 > 1000) bad = 1 } END { exit !bad }' "$closes"
}
check "20 closes under wine, every one ended within 1 s" all_prompt
no_watchdog() { ! grep -q 'ended by the watchdog' "$closes"; }
check "no close was ended by the exit watchdog" no_watchdog
# A later start resumes the room the last close left, where Play Now is not.
in_game() { grep -q '^close 1: .*(in a game)' "$closes"; }
check "the first close came in the middle of an online game" in_game
named_cause() { grep -l 'Exit cause: window closed' "$out"/wine-close*.log | wc -l | grep -qx 20; }
check "every close named its cause in the log" named_cause

crashed() { ! grep -h 'Unhandled page fault' "$out"/wine-run*.log; }
check "no crash under wine" crashed
wineserver -k || true

echo "=== Linux build, same server"
linux_ms=$(QT_QPA_PLATFORM=xcb first_frame "$out/linux-run.log" "$linux_build/runner/pelvaro")
kill "$(cat "$out/linux-run.log.pid")" 2>/dev/null || true
echo "first frame: wine $wine_ms ms, Linux $linux_ms ms"

[ $failures -eq 0 ] && echo "windows app check: passed" || { echo "windows app check: $failures failed"; exit 1; }
exit
}
