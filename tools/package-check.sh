#!/usr/bin/env bash
# Rehearses a Linux player's install: the package checked against Debian
# policy (lintian: no error, no warning), its menu entry and software-centre
# metadata validated (desktop-file-validate, appstreamcli), then an empty
# Debian 12 root, `apt-get install ./pelvaro_*.deb` (which must bring every
# library and font package the program needs), the linked fonts compared with
# the bundled ones, the installed program started under Xvfb to its first
# screen, with a screenshot, and the package removed again (the desktop's
# caches forget it). Run by hand, as root, after `make package`.
#
# usage: tools/package-check.sh [options] [DEB]
#   DEB           the package (default: the newest build/package/pelvaro_*.deb)
#   --out DIR     where the log and screenshot go (default: a new /tmp/pelvaro-package.*)
#   --mirror M    apt sources for the root: a sources file or a mirror URL
#                 (default: this machine's Debian sources)
#   --keep        keep the root afterwards
#
# Like tools/fresh-machine-check.sh it needs mmdebstrap, which it installs on
# this machine when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/debian_root.sh"

out="" mirror="" keep=""
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --mirror) mirror=$2; shift 2 ;;
    --keep) keep=yes; shift ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
deb=${1:-$(ls -t "$here"/build/package/pelvaro_*.deb 2>/dev/null | head -1)}
[ -n "$deb" ] && [ -f "$deb" ] || { echo "no package: run \`make package\` first" >&2; exit 2; }
deb=$(realpath "$deb")
[ "$(id -u)" -eq 0 ] || { echo "run as root: it builds a root file system and chroots into it" >&2; exit 2; }

out=${out:-$(mktemp -d /tmp/pelvaro-package.XXXXXX)}
mkdir -p "$out"
out=$(realpath "$out")
root="$out/root"
exec > >(tee -i -a "$out/log.txt") 2>&1

trap 'debian_root_cleanup "$root" "$keep"' EXIT
trap 'exit 130' INT TERM

in_root() { debian_root_run "$root" -- "$@"; }

debian_root_need_mmdebstrap
mirror=${mirror:-$(debian_root_sources)}

need=()
for tool in lintian desktop-file-validate appstreamcli; do command -v "$tool" >/dev/null || need+=("$tool"); done
[ ${#need[@]} -eq 0 ] || { echo "missing ${need[*]}: bash tools/install-deps.sh tools/package-packages.txt" >&2; exit 2; }

echo "=== lintian"
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: no error, no warning"

echo "=== menu entry and metadata"
meta=$(mktemp -d)
dpkg-deb -x "$deb" "$meta"
desktop-file-validate "$meta/usr/share/applications/pelvaro.desktop"
echo "desktop-file-validate: clean"
appstreamcli validate --no-net "$meta"/usr/share/metainfo/*.metainfo.xml
rm -rf "$meta"

echo "=== root"
debian_root_create "$root" "$mirror"
cp "$deb" "$root/tmp/"

echo "=== install $(basename "$deb")"
start=$(date +%s)
# The cache tools first, so that the maintainer scripts have caches to renew.
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends desktop-file-utils gtk-update-icon-cache hicolor-icon-theme >/dev/null"
in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") xvfb xauth >/dev/null"
echo "installed in $(($(date +%s) - start)) s: $(in_root 'du -sh /usr/lib/pelvaro | cut -f1') in /usr/lib/pelvaro"
in_root 'test -x /usr/games/pelvaro && test -f /usr/lib/pelvaro/data/app.so && test -d /usr/lib/pelvaro/data/assets &&
  grep -q "x-scheme-handler/pelvaro" /usr/share/applications/pelvaro.desktop &&
  test -f /usr/share/icons/hicolor/256x256/apps/pelvaro.png &&
  test -f /usr/share/man/man6/pelvaro.6.gz && test -f /usr/share/doc/pelvaro/copyright'
in_root 'grep -q "x-scheme-handler/pelvaro=pelvaro.desktop" /usr/share/applications/mimeinfo.cache' ||
  { echo "the desktop database does not know the pelvaro: links"; exit 1; }
in_root 'test /usr/share/icons/hicolor/icon-theme.cache -nt /usr/share/icons/hicolor/256x256/apps/pelvaro.png' ||
  { echo "the icon cache was not renewed"; exit 1; }
echo "desktop database and icon cache renewed"

echo "=== fonts"
# Each font the package links into a Debian font package must be there and be
# the very file the program was made with.
for link in "$root"/usr/lib/pelvaro/data/assets/fonts/*; do
  [ -L "$link" ] || continue
  name=$(basename "$link")
  target=$(in_root "readlink -e /usr/lib/pelvaro/data/assets/fonts/$name") ||
    { echo "$name: a dangling link"; exit 1; }
  cmp "$root$target" "$here/assets/fonts/$name" || { echo "$name: $target differs from assets/fonts/$name"; exit 1; }
  echo "$name -> $target: the bundled file"
done

echo "=== first screen"
# No server is configured: the program must still come up to its first
# screen (it reports the missing server there, it does not fail to start).
in_root '
  set -e
  # A display number Xvfb finds free: the root shares the abstract sockets
  # of the host, so a fixed number may belong to another X server there.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>/root/display >/root/xvfb.log 2>&1 &
  for i in $(seq 100); do [ -s /root/display ] && break; sleep 0.1; done
  [ -s /root/display ] || { echo "Xvfb did not start:"; cat /root/xvfb.log; exit 1; }
  export DISPLAY=:$(cat /root/display)
  start=$(date +%s%N)
  /usr/games/pelvaro >/root/run.log 2>&1 &
  pid=$!
  for i in $(seq 60); do
    kill -0 $pid 2>/dev/null || { echo "pelvaro exited:"; tail -30 /root/run.log; exit 1; }
    grep -Eq "first frame|first_frame status=ok" /root/run.log 2>/dev/null && break
    sleep 0.5
  done
  echo "started in $(( ($(date +%s%N) - start) / 1000000 )) ms"
  '"$debian_root_screenshot"'
  kill -0 $pid 2>/dev/null || { echo "pelvaro exited:"; tail -30 /root/run.log; exit 1; }
  echo "--- pelvaro output"; tail -15 /root/run.log
  kill $pid
'
cp "$root/root/window.png" "$out/pelvaro-installed.png"
echo "screenshot: $out/pelvaro-installed.png"

echo "=== removal"
in_root 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq pelvaro >/dev/null'
in_root 'test ! -e /usr/games/pelvaro && test ! -e /usr/lib/pelvaro && ! grep -q "pelvaro" /usr/share/applications/mimeinfo.cache' ||
  { echo "the removal left the program or its link scheme behind"; exit 1; }
echo "removed; the desktop database forgot the pelvaro: links"
echo "package check: passed"
