#!/usr/bin/env bash
# The Windows installer and uninstaller as a player meets them, under wine in
# Xvfb, with a screenshot of every wizard page: welcome, licence, folder and
# finish ("Run Pelvaro" unticked: Finish starts nothing); the Apps & features
# entry (publisher, version, size, icon); the uninstaller's question whether
# the player's settings and saved sign-in go too, whose default (No) keeps
# them, as a silent run does; /REMOVEDATA takes them.
#
# usage: run-windows-installer-check.sh INSTALLER OUT_DIR
set -euo pipefail
# One block, read whole before it runs.
{
root=$(cd "$(dirname "$0")/.." && pwd)
installer=$(realpath "${1:?usage: run-windows-installer-check.sh INSTALLER OUT_DIR}")
out=$(realpath -m "${2:?out dir}")
mkdir -p "$out"
for tool in wine wineserver Xvfb xdotool import x86_64-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/windows-packages.txt)" >&2; exit 1; }
done
prefix=$(mktemp -d /tmp/pelvaro-wine-setup.XXXXXX)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
xvfb_pid=""
cleanup() {
  local rc=$?
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$prefix"
  exit $rc
}
trap cleanup EXIT
display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$out/installer-xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
failures=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
shot() { import -window root "$out/$1.png"; echo "screenshot $out/$1.png"; }

wineboot -i >/dev/null 2>&1
wineserver -w
lister=$out/credentials.exe
x86_64-w64-mingw32-gcc -O2 -municode -static -o "$lister" "$root/tools/win32/credentials.c" -ladvapi32
credentials() { wine "$lister" list 2>/dev/null | tr -d '\r'; }
appdata=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir=$(winepath -u "$appdata\\Programs\\Pelvaro" 2>/dev/null)
settings_dir=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Pelvaro" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvaro'
installed() { [ -f "$install_dir/pelvaro.exe" ] && [ -f "$install_dir/uninstall.exe" ]; }
# What a player who has played leaves: settings and a saved sign-in, under
# the product's names and the bare names of earlier versions.
play() {
  mkdir -p "$settings_dir/Pelvaro"
  echo "[General]" > "$settings_dir/Pelvaro/pelvaro_prefs.ini"
  for name in Pelvaro/saved_auth_credentials Pelvaro/secure.auth_access_token secure.auth_refresh_token; do
    wine "$lister" write "$name" >/dev/null 2>&1
  done
}
has_data() { [ -d "$settings_dir" ] && [ "$(credentials | grep -c 'auth')" = 3 ]; }
no_data() { [ ! -d "$settings_dir" ] && ! credentials | grep -q 'auth'; }
wizard() {  # wizard TITLE: waits up to 30 s for the wizard's window
  for _ in $(seq 150); do xdotool search --name "^$1\$" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}
press() {  # press TITLE KEY: the key to the newest window of that title
  local w; w=$(xdotool search --name "^$1\$" | tail -1 || true)
  [ -n "$w" ] && xdotool mousemove --window "$w" 2 2 click 1 >/dev/null 2>&1 || true
  xdotool key --clearmodifiers "$2"
  sleep 1.5
}

echo "=== the installer by hand, page by page"
wine "$installer" >"$out/installer-wizard.log" 2>&1 &
wizard 'Pelvaro Setup' && sleep 2
shot installer-1-welcome
press 'Pelvaro Setup' Return                    # Next
shot installer-2-licence
press 'Pelvaro Setup' Return                    # I Agree
shot installer-3-folder
press 'Pelvaro Setup' Return                    # Install
for _ in $(seq 300); do installed && break; sleep 0.2; done
sleep 3
shot installer-4-finish
press 'Pelvaro Setup' Return                    # Finish, "Run Pelvaro" as it was shown
sleep 3
started() { pgrep -f 'Programs.Pelvaro.pelvaro\.exe' >/dev/null; }
check "the wizard installs into %LOCALAPPDATA%\\Programs\\Pelvaro" installed
check "\"Run Pelvaro\" is unticked at the finish: Finish starts nothing" eval '! started'
wineserver -k 2>/dev/null || true

echo "=== Apps & features"
wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | sed -n 's/^ \{4\}//p' | tee "$out/apps-and-features.txt"
reg_value() { sed -n "s/^$1 \+REG_[A-Z_]\+ \+//p" "$out/apps-and-features.txt"; }
entry_complete() {
  [ "$(reg_value DisplayName)" = Pelvaro ] && [ "$(reg_value Publisher)" = Pelvaro ] &&
    [ -n "$(reg_value DisplayVersion)" ] && reg_value DisplayIcon | grep -q 'pelvaro.exe,0' &&
    [ $(( $(reg_value EstimatedSize) )) -gt 0 ]
}
check "name, publisher, version, icon and size" entry_complete
echo "size: $(( $(reg_value EstimatedSize) )) KB; installed files: $(du -sk "$install_dir" | cut -f1) KB"

echo "=== the uninstaller by hand: it asks, and its default keeps the player's data"
play
check "the player has settings and a saved sign-in" has_data
wine "$install_dir/uninstall.exe" >"$out/uninstaller-wizard.log" 2>&1 &
wizard 'Pelvaro Uninstall' && sleep 2
shot uninstaller-1-welcome
press 'Pelvaro Uninstall' Return                # Next
shot uninstaller-2-confirm
press 'Pelvaro Uninstall' Return                # Uninstall
# The question comes once the files are gone, which a loaded machine takes a
# while to do: its message box is a second window of the same title.
asking() { [ "$(xdotool search --name '^Pelvaro Uninstall *$' 2>/dev/null | wc -l)" -ge 2 ]; }
for _ in $(seq 600); do asking && break; sleep 0.2; done
sleep 1
shot uninstaller-3-question
press 'Pelvaro Uninstall' Return                # the question's default
for _ in $(seq 300); do asking || break; sleep 0.2; done
sleep 2
shot uninstaller-4-finish
press 'Pelvaro Uninstall' Return                # Finish
wineserver -w
gone() { [ ! -f "$install_dir/pelvaro.exe" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1; }
check "the program and its Apps & features entry are gone" gone
check "the question's default (No) kept the settings and the saved sign-in" has_data

echo "=== silent runs: /S keeps the player's data, /REMOVEDATA takes it"
wine "$installer" /S >/dev/null 2>&1; wineserver -w
wine "$install_dir/uninstall.exe" /S >/dev/null 2>&1; wineserver -w
check "a silent uninstall answers No: the data stays" has_data
wine "$installer" /S >/dev/null 2>&1; wineserver -w
wine "$install_dir/uninstall.exe" /S /REMOVEDATA >/dev/null 2>&1; wineserver -w
check "/REMOVEDATA takes the settings and every saved sign-in entry" no_data
check "and the program" gone

[ $failures -eq 0 ] && echo "windows installer check: passed" || { echo "windows installer check: $failures failed"; exit 1; }
exit
}
