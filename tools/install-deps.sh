#!/usr/bin/env bash
# Installs whatever Debian packages of a list are missing
# (default tools/debian-packages.txt; `make fuzz` passes tools/fuzz-packages.txt).
# Another apt or dpkg run holding the locks (an unattended upgrade, a second
# build) is waited for, up to PELVARO_APT_LOCK_WAIT seconds (default 600).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/debian-packages.txt}
wait_s=${PELVARO_APT_LOCK_WAIT:-600}
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$list")
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
lock_opts=(-o DPkg::Lock::Timeout="$wait_s")
# apt waits for dpkg's lock by itself with the option above, but not for the
# package lists' lock that `update` takes: that one is tried again.
deadline=$(( $(date +%s) + wait_s ))
while :; do
  if out=$($SUDO apt-get "${lock_opts[@]}" update -qq 2>&1); then
    [ -z "$out" ] || printf '%s\n' "$out"
    break
  fi
  if grep -qi 'could not get lock\|unable to lock' <<<"$out" && [ "$(date +%s)" -lt "$deadline" ]; then
    echo "install-deps: apt's lists are locked by another run; waiting" >&2
    sleep 5
    continue
  fi
  printf '%s\n' "$out" >&2
  exit 1
done
$SUDO apt-get "${lock_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
