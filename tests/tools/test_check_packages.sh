#!/usr/bin/env bash
# Runs tools/check-packages.sh on small made-up build dirs against small
# package lists, with files that this machine's packages really own.
# usage: test_check_packages.sh GUARD PROJECT_BUILD_DIR
set -uo pipefail
guard=${1:?path of check-packages.sh}
project_build=${2:?build dir of the project}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

owner_of() { dpkg -S "$1" 2>/dev/null | grep -v '^diversion' | head -1 | sed 's/[:,].*//'; }

# Files owned by packages, found here rather than assumed.
libc=$(dpkg -L libc6 | grep -m1 '/libc\.so\.6$')   # /lib/... in dpkg's records
libc_usr=/usr${libc#/usr}                            # as CMake finds it
cmake_bin=$(realpath "$(type -P cmake)")
cmake_pkg=$(owner_of "$cmake_bin")
cxx=$(type -P c++)                                   # an alternatives link
gl_dir=$(sed -n 's/^Qt6OpenGL_DIR:PATH=//p' "$project_build/CMakeCache.txt")
gl_pkg=$(owner_of "$gl_dir/Qt6OpenGLConfig.cmake")
for v in libc cmake_pkg cxx gl_dir gl_pkg; do
  [ -n "${!v}" ] || { echo "setup: could not find $v on this machine"; exit 1; }
done

passed=0 failed=0
# check NAME EXPECT LIST PROGRAMS CACHE-LINES [OUTPUT-PATTERN...]
#   EXPECT is pass or fail; LIST is a space-separated package list.
check() {
  local name=$1 expect=$2 list=$3 programs=$4 lines=$5
  shift 5
  local dir="$work/$passed-$failed"
  mkdir -p "$dir"
  tr ' ' '\n' <<<"$list" > "$dir/packages.txt"
  printf '%b\n' "$lines" > "$dir/CMakeCache.txt"
  local out rc=0
  out=$(bash "$guard" --list "$dir/packages.txt" --programs "$programs" "$dir" 2>&1) || rc=$?
  local why=""
  if [ "$expect" = pass ] && [ $rc -ne 0 ]; then why="expected success, got exit $rc"; fi
  if [ "$expect" = fail ] && [ $rc -ne 1 ]; then why="expected exit 1, got $rc"; fi
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$out" || why="${why:+$why; }output lacks: $pattern"
  done
  if [ -z "$why" ]; then
    passed=$((passed + 1)); echo "ok   $name"
  else
    failed=$((failed + 1)); echo "FAIL $name: $why"; sed 's/^/     | /' <<<"$out"
  fi
}

check "library from a listed package, found under /usr" pass \
  libc6 "" "C_LIBRARY:FILEPATH=$libc_usr"
check "library from a package outside the list" fail \
  libc6 "" "TOOL_LIBRARY_RELEASE:FILEPATH=$cmake_bin" \
  "TOOL_LIBRARY_RELEASE=$cmake_bin" "file: $cmake_bin" "add $cmake_pkg to"
check "CMake package dir that a listed package shares" fail \
  qt6-base-dev "" "Qt6OpenGL_DIR:PATH=$gl_dir" \
  "file: $gl_dir/Qt6OpenGLConfig.cmake" "add $gl_pkg to"
check "CMake package dir with its own package listed" pass \
  "qt6-base-dev $gl_pkg" "" "Qt6OpenGL_DIR:PATH=$gl_dir"
check "pkg-config link list, second item outside the list" fail \
  libc6 "" "FOO_LINK_LIBRARIES:INTERNAL=$libc_usr;$cmake_bin\npkgcfg_lib_FOO_c:FILEPATH=$libc_usr" \
  "add $cmake_pkg to"
check "alternatives link owned through its target" pass \
  build-essential "" "CMAKE_CXX_COMPILER:FILEPATH=$cxx"
check "not found, outside /usr, other types and exceptions are not checked" pass \
  libc6 "" "BAR_LIBRARY:FILEPATH=BAR_LIBRARY-NOTFOUND\nOUT_DIR:PATH=$work\nNAME:STRING=$cmake_bin\nOPENGL_glu_LIBRARY:FILEPATH=$cmake_bin"
check "file under /usr that does not exist" fail \
  libc6 "" "GONE_LIBRARY:FILEPATH=/usr/lib/pelvaro-none/libgone.so" "no such file"
check "program from a package outside the list, and a missing one" fail \
  libc6 "cmake pelvaro-no-such-program" "" \
  "program cmake" "add $cmake_pkg to" "program pelvaro-no-such-program" "(not on PATH)"
check "program from a listed package" pass \
  "$cmake_pkg" "cmake" ""
check "list naming a package apt does not know" fail \
  "libc6 pelvaro-no-such-package" "" "" "pelvaro-no-such-package"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
