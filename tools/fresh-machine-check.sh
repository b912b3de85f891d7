#!/usr/bin/env bash
# Rehearses a newcomer's first hour: an empty Debian 12 root, `apt-get install
# make git`, a clean clone, `make test`, then `make run` with a screenshot of
# the client's window. Run by hand, as root, before a large change lands.
#
# usage: tools/fresh-machine-check.sh [options] [REPO]
#   REPO            repository to clone (default: this checkout); its committed
#                   HEAD is used, uncommitted changes are not
#   --out DIR       where the log and screenshot go (default: a new /tmp/pelvaro-fresh.*)
#   --ccache DIR    reuse this compiler cache across rehearsals (default: none,
#                   so the build takes as long as on a new machine)
#   --mirror M      apt sources for the root: a sources file or a mirror URL
#                   (default: this machine's Debian sources)
#   --no-run        skip `make run` and the screenshot
#   --keep          keep the root afterwards (it is several GB)
#
# mmdebstrap is a tool of this rehearsal, not of the project: it is installed
# on this machine when missing and is not in tools/debian-packages.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/debian_root.sh"

out="" ccache="" mirror="" run=yes keep=""
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --ccache) ccache=$(realpath -m "$2"); shift 2 ;;
    --mirror) mirror=$2; shift 2 ;;
    --no-run) run=""; shift ;;
    --keep) keep=yes; shift ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
repo=$(realpath "${1:-$here}")
[ "$(id -u)" -eq 0 ] || { echo "run as root: it builds a root file system and chroots into it" >&2; exit 2; }
rev=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "note: $repo has uncommitted changes; the rehearsal uses its HEAD $rev only" >&2
fi

out=${out:-$(mktemp -d /tmp/pelvaro-fresh.XXXXXX)}
mkdir -p "$out"
out=$(realpath "$out")
root="$out/root"
log="$out/log.txt"
exec > >(tee -i -a "$log") 2>&1

# The root's mounts live in private mount namespaces (see in_root), so they
# vanish with their processes; the trap only makes sure before anything is
# deleted.
trap 'debian_root_cleanup "$root" "$keep" verbose' EXIT
trap 'exit 130' INT TERM

phases=()
phase() {  # phase NAME COMMAND...: runs it, records how long it took
  local name=$1 start rc=0
  shift
  echo "=== $name"
  start=$(date +%s)
  "$@" || rc=$?
  phases+=("$(printf '%-14s %5ss  %s' "$name" $(($(date +%s) - start)) "$([ $rc -eq 0 ] && echo ok || echo "FAILED (exit $rc)")")")
  return $rc
}
summary() {
  echo
  echo "=== phase times"
  printf '  %s\n' "${phases[@]}"
  echo "log: $log"
}

# Runs a command as root of the new system, with what a login shell there has,
# plus CI=true so that a missing service fails its tests instead of skipping
# them. The namespace takes the mounts and every process left running with it.
in_root() {
  local cache=()
  [ -z "$ccache" ] || cache=(--bind "$ccache" /var/cache/pelvaro-ccache CCACHE_DIR=/var/cache/pelvaro-ccache)
  debian_root_run "$root" "${cache[@]}" TERM="${TERM:-dumb}" CI=true -- "$@"
}

# Phases run where errexit does not reach (phase ... || ...), so each step
# that can fail says so itself.
create_root() {
  mirror=${mirror:-$(debian_root_sources)}
  echo "sources: ${mirror:-the default of mmdebstrap}"
  debian_root_create "$root" "$mirror"
}

clone() {
  git clone -q --no-hardlinks "$repo" "$root/root/pelvaro" &&
    git -C "$root/root/pelvaro" -c advice.detachedHead=false checkout -q "$rev" &&
    echo "cloned $repo at $rev"
}

screenshot() {
  in_root '
    set -e
    Xvfb :99 -screen 0 1600x1000x24 -nolisten tcp >/root/xvfb.log 2>&1 &
    export DISPLAY=:99
    cd /root/pelvaro
    make run >/root/run.log 2>&1 &
    for i in $(seq 120); do
      pgrep -x pelvaro >/dev/null && break
      if ! kill -0 $! 2>/dev/null; then echo "make run ended early:"; tail -30 /root/run.log; exit 1; fi
      sleep 1
    done
    pgrep -x pelvaro >/dev/null || { echo "client did not start"; tail -30 /root/run.log; exit 1; }
    echo "client started; installing the screenshot tool"
    '"$debian_root_screenshot"'
    pgrep -x pelvaro >/dev/null || { echo "client exited:"; tail -30 /root/run.log; exit 1; }
    echo "--- make run output"; tail -20 /root/run.log
  ' && cp "$root/root/window.png" "$out/pelvaro-window.png"
}

debian_root_need_mmdebstrap "=== installing mmdebstrap on this machine"

# What README's "Two commands" asks of a newcomer, one make target at a
# time so that each gets its own time; `make test` then finds all but the
# tests done.
rehearse() {
  phase "root"      create_root || return
  phase "clone"     clone || return
  phase "make, git" in_root 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make git >/dev/null' || return
  phase "install"   in_root 'cd /root/pelvaro && make deps' || return
  phase "configure" in_root 'cd /root/pelvaro && make check-packages' || return
  phase "build"     in_root 'cd /root/pelvaro && make build' || return
  phase "test"      in_root 'cd /root/pelvaro && make test' || return
  [ -z "$run" ] || phase "run" screenshot
}
status=0
rehearse || status=$?
summary
[ -f "$out/pelvaro-window.png" ] && echo "screenshot: $out/pelvaro-window.png"
[ $status -eq 0 ] && echo "fresh machine: make test passed" || echo "fresh machine: FAILED"
exit $status
