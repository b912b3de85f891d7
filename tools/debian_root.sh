# shellcheck shell=bash
# Helpers for the rehearsals that build an empty Debian 12 root and work in
# it as root (tools/fresh-machine-check.sh, tools/package-check.sh). Sourced,
# not run.

# Installs mmdebstrap on this machine when missing; it is a tool of the
# rehearsals, not of the project. An optional MESSAGE is printed first.
debian_root_need_mmdebstrap() {  # [MESSAGE]
  command -v mmdebstrap >/dev/null && return
  [ -z "${1:-}" ] || echo "$1"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
}

# Prints this machine's Debian sources, so the root sees the same archive;
# nothing when there are none (mmdebstrap then uses its default).
debian_root_sources() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    echo /etc/apt/sources.list.d/debian.sources
  elif grep -qs '^deb ' /etc/apt/sources.list; then
    echo /etc/apt/sources.list
  fi
  return 0
}

# A minimal bookworm at ROOT, from MIRROR (a sources file or a mirror URL;
# empty: mmdebstrap's default), with this machine's name resolution.
debian_root_create() {  # ROOT MIRROR
  mmdebstrap --variant=minbase --mode=root bookworm "$1" ${2:+"$2"} || return
  cp -L /etc/resolv.conf "$1/etc/resolv.conf"
}

# Runs COMMAND as root of the system at ROOT with what a login shell there
# has, plus the NAME=VALUE pairs given, in a mount and process namespace of
# its own: the namespace takes the mounts and every process left running with
# it. --bind HOST DIR also mounts the host directory HOST at DIR in the root.
debian_root_run() {  # ROOT [--bind HOST DIR]... [NAME=VALUE]... -- COMMAND
  local root=$1 binds=() env=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
      --bind) binds+=("$2" "$3"); shift 3 ;;
      *=*) env+=("$1"); shift ;;
      *) echo "debian_root_run: unexpected $1" >&2; return 2 ;;
    esac
  done
  shift
  unshare --mount --pid --fork --kill-child -- bash -c '
    set -e
    root=$1 nbinds=$2 nenv=$3; shift 3
    binds=("${@:1:nbinds}"); shift "$nbinds"
    env=("${@:1:nenv}"); shift "$nenv"
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    for ((i = 0; i < nbinds; i += 2)); do
      mkdir -p "$root${binds[i+1]}"
      mount --bind "${binds[i]}" "$root${binds[i+1]}"
    done
    exec chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 \
      "${env[@]}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$@"
  ' _ "$root" "${#binds[@]}" "${#env[@]}" "${binds[@]}" "${env[@]}" "$@"
}

# The EXIT trap: unmounts whatever is left under ROOT, then keeps it (KEEP
# non-empty) or removes it, never while something is still mounted there.
# With a third argument it also says what it does. Exits with the script's
# status. A signal to the whole process group may have ended the tee the
# output goes through: a lost message must not stop the removal.
debian_root_cleanup() {  # ROOT KEEP [verbose]
  local rc=$? root=$1 keep=$2 verbose=${3:-}
  set +e
  trap '' PIPE
  if [ -d "$root" ]; then
    findmnt -rno TARGET | grep -F "$root/" | sort -r | xargs -r -d '\n' umount -l || true
    if [ -n "$keep" ]; then
      echo "root kept at $root"
    elif findmnt -rno TARGET | grep -qF "$root/"; then
      [ -z "$verbose" ] || echo "root left at $root: something is still mounted under it" >&2
    else
      [ -z "$verbose" ] || echo "removing $root"
      rm -rf --one-file-system "$root"
    fi
  fi
  exit $rc
}

# Shell text for a command run in the root, with the program up on $DISPLAY:
# brings in the screenshot tool only now, so that it cannot bring the program
# anything its package list forgot, waits for the screen to show more than one
# colour, lets the first screen finish painting and writes /root/window.png.
# shellcheck disable=SC2034  # used by the scripts that source this file
debian_root_screenshot='
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
  for i in $(seq 60); do
    import -window root /root/window.png
    [ "$(convert /root/window.png -format %k info:)" -gt 1 ] && break
    sleep 1
  done
  sleep 3
  import -window root /root/window.png
'
