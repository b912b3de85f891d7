#!/usr/bin/env bash
# Fails when the build or the test run uses something that only this machine
# has: every library, CMake package and program that the configured build dir
# found under /usr, and every program the tests and `make run` start by name,
# must come from a Debian package that tools/debian-packages.txt brings in
# (the listed packages and everything they depend on). A fresh machine gets
# nothing else.
#
# usage: check-packages.sh [--list FILE] [--programs 'NAME...'] BUILD_DIR
#   --list FILE       package list to check against (default: tools/debian-packages.txt)
#   --programs NAMES  programs to look up on PATH instead of the default set
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Cache entries that may name a package outside the list, and why that is harmless.
declare -A exceptions=(
  [OPENGL_glu_LIBRARY]="FindOpenGL also looks for GLU; nothing here links OpenGL::GLU"
  [CMAKE_LINKER]="CMake notes the compiler's own linker; every link goes through mold"
)

# Started by name: the build, ctest, tools/run-tests.sh, tools/run-app.sh
# (xvfb-run runs Xvfb and xauth), the engine tests, the media tests (sox), the
# package metadata test (desktop-file-validate, appstreamcli) and the client itself.
default_programs="cmake ninja ctest pkg-config make fairy-stockfish xvfb-run Xvfb xauth
  dbus-run-session dbus-send gnome-keyring-daemon secret-tool sox desktop-file-validate appstreamcli"

list="$here/debian-packages.txt"
programs=$default_programs
while [ $# -gt 0 ]; do
  case $1 in
    --list) list=${2:?--list needs a file}; shift 2 ;;
    --programs) programs=${2?--programs needs a list}; shift 2 ;;
    -*) echo "check-packages: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
build=${1:?usage: check-packages.sh [--list FILE] [--programs NAMES] BUILD_DIR}
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "check-packages: $cache not found (configure first)" >&2; exit 2; }
[ -f "$list" ] || { echo "check-packages: $list not found" >&2; exit 2; }
list_name=${list#"$(cd "$here/.." && pwd)/"}

mapfile -t listed < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e 's/:.*//' "$list" | grep -v '^$')

# --- closure of the list -----------------------------------------------------
# One apt-cache call for the whole list; kept in the build dir until the list
# or what apt knows changes.
key=$( { cat "$list"; stat -c %Y /var/lib/apt/lists /var/lib/dpkg/status 2>/dev/null; } | sha256sum | cut -c1-16)
closure_file="$build/.package-closure-$key"
if [ ! -s "$closure_file" ]; then
  out=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "${listed[@]}") || {
    echo "check-packages: apt-cache does not know the packages of $list_name (run apt-get update?)" >&2
    exit 2
  }
  # Unindented lines are the packages reached; <name> ones are virtual and own no files.
  grep -v '^[[:space:]]' <<<"$out" | grep -v '^<' | sed 's/:.*//' | sort -u > "$closure_file.tmp"
  mv "$closure_file.tmp" "$closure_file"
  for old in "$build"/.package-closure-*; do [ "$old" = "$closure_file" ] || rm -f "$old"; done
fi
declare -A closure=()
while read -r p; do closure[$p]=1; done < "$closure_file"
# apt-cache skips names it does not know without a word.
unknown=()
for p in "${listed[@]}"; do [ -n "${closure[$p]:-}" ] || unknown+=("$p"); done
if [ ${#unknown[@]} -gt 0 ]; then
  echo "check-packages: $list_name names packages that apt does not know: ${unknown[*]}" >&2
  exit 1
fi

# --- what to check -----------------------------------------------------------
# Parallel arrays: what is checked (a cache entry or a program) and its path.
labels=()
paths=()
under_usr() { case $1 in /usr/*|/lib/*|/lib64/*|/bin/*|/sbin/*) return 0 ;; esac; return 1; }

while IFS= read -r line; do
  [[ $line =~ ^([A-Za-z0-9_.+-]+):([A-Z]+)=(.*)$ ]] || continue
  name=${BASH_REMATCH[1]} type=${BASH_REMATCH[2]} value=${BASH_REMATCH[3]}
  [ -n "${exceptions[$name]:-}" ] && continue
  case $name in
    pkgcfg_lib_*|*_LINK_LIBRARIES) ;;
    *_DIR|*_LIBRARY|*_LIBRARY_*) [ "$type" = INTERNAL ] && continue ;;
    *) [ "$type" = FILEPATH ] || continue ;;  # what find_program and find_file found
  esac
  IFS=';' read -ra items <<<"$value"
  for item in "${items[@]}"; do
    [[ $item == *-NOTFOUND ]] && continue
    under_usr "$item" || continue
    labels+=("$name=$value")
    paths+=("$item")
  done
done < "$cache"

missing_programs=()
for prog in $programs; do
  # Debian puts games, the engine among them, outside root's PATH.
  path=$(PATH="$PATH:/usr/games" type -P "$prog" || true)
  if [ -z "$path" ]; then missing_programs+=("$prog"); continue; fi
  labels+=("program $prog")
  paths+=("$path")
done

# A CMake package dir is shared with other packages (Qt's base package puts a
# file into Qt6OpenGL/); its config file tells whose package it is.
config_file_in() {
  local dir=$1 stem=$2 f
  for f in "$dir/${stem}Config.cmake" "$dir/${stem,,}-config.cmake"; do
    [ -f "$f" ] && { echo "$f"; return; }
  done
  for f in "$dir"/*Config.cmake "$dir"/*-config.cmake; do
    [ -f "$f" ] && { echo "$f"; return; }
  done
  echo "$dir"
}

# dpkg records a file under the name its package shipped, which after the
# /usr merge may be /lib/... for what is found as /usr/lib/... and back.
merged_alias() {
  case $1 in
    /usr/bin/*|/usr/sbin/*|/usr/lib/*|/usr/lib64/*) REPLY=${1#/usr} ;;
    /bin/*|/sbin/*|/lib/*|/lib64/*) REPLY=/usr$1 ;;
    *) REPLY=$1 ;;
  esac
}

files=()
for i in "${!paths[@]}"; do
  p=${paths[$i]}
  if [ -d "$p" ]; then
    stem=${labels[$i]%%=*}; stem=${stem%_DIR}
    p=$(config_file_in "$p" "$stem")
  fi
  files+=("$p")
done
reals=()
[ ${#files[@]} -gt 0 ] && mapfile -t reals < <(realpath -m -- "${files[@]}")

# The link as found says which package the build needs (libfoo-dev owns
# libfoo.so); its target only matters when no package owns the link itself.
candidates=()  # per file: the names to look up, in that order
queries=()
for i in "${!files[@]}"; do
  merged_alias "${files[$i]}"; a=$REPLY
  merged_alias "${reals[$i]}"; b=$REPLY
  candidates+=("${files[$i]} $a ${reals[$i]} $b")
  queries+=("${files[$i]}" "$a" "${reals[$i]}" "$b")
done

# --- owners, all in one dpkg call --------------------------------------------
declare -A owners=()
if [ ${#queries[@]} -gt 0 ]; then
  while IFS= read -r line; do
    [[ $line == "diversion by "* ]] && continue
    [[ $line =~ ^(.+):\ (/.*)$ ]] || continue
    pkgs=""
    for p in ${BASH_REMATCH[1]//,/ }; do pkgs+="${pkgs:+ }${p%%:*}"; done  # drops :amd64
    owners[${BASH_REMATCH[2]}]=$pkgs
  done < <(printf '%s\n' "${queries[@]}" | sort -u | xargs -d '\n' dpkg -S 2>/dev/null || true)
fi

failures=0
report() {
  failures=$((failures + 1))
  printf '  %s\n    file: %s\n    %s\n' "$1" "$2" "$3" >&2
}
header_shown=""
header() {
  [ -n "$header_shown" ] && return
  header_shown=yes
  echo "check-packages: a machine with only what $list_name brings in would lack:" >&2
}

for i in "${!files[@]}"; do
  f=${files[$i]}
  if [ ! -e "$f" ]; then
    header; report "${labels[$i]}" "$f" "no such file: reconfigure after a clean (rm -rf $build)"
    continue
  fi
  pkgs=""
  for q in ${candidates[$i]}; do
    [ -n "${owners[$q]:-}" ] && { pkgs=${owners[$q]}; break; }
  done
  if [ -z "$pkgs" ]; then
    header; report "${labels[$i]}" "$f" "no Debian package installed this file: use one from a package and add that package to $list_name"
    continue
  fi
  ok=""
  for p in $pkgs; do [ -n "${closure[$p]:-}" ] && ok=yes; done
  [ -n "$ok" ] && continue
  header; report "${labels[$i]}" "$f" "add ${pkgs// / or } to $list_name"
done

for prog in "${missing_programs[@]}"; do
  header; report "program $prog" "(not on PATH)" "add the package that ships $prog to $list_name"
done

if [ "$failures" -gt 0 ]; then
  echo "check-packages: $failures problem(s); a fresh machine would not have these." >&2
  exit 1
fi
echo "check-packages: ${#files[@]} paths, all from packages that $list_name brings in."
