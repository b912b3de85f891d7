#!/usr/bin/env bash
# Builds, from sources, every library the Windows build of the program needs
# (Qt 6.4.2 with Svg, WebSockets, Charts, Multimedia, ShaderTools and the
# image-format plugins; QtKeychain on the Windows credential store; rlottie;
# the JSON headers) into one prefix of a cache folder outside any build tree.
#
# usage: build-windows-kit.sh
#   PELVARO_WIN_KIT      the kit folder (default ~/.cache/pelvaro-win-kit);
#                        the libraries land in $PELVARO_WIN_KIT/qt
#   PELVARO_THIRD_PARTY  the upstream archives (default ../shared/third_party
#                        beside the checkout, or beside the main checkout of
#                        a git worktree)
#   PELVARO_KIT_JOBS     compile jobs (default 8; the machine is shared)
#
# Debian's source packages come through a private apt configuration, so the
# machine's apt sources stay as they are. Every archive is checked against
# tools/windows-kit.sha256. A part is rebuilt only when its recipe, its
# archives, the toolchain or a part it builds on changed.
set -euo pipefail
# One block, read whole before it runs: editing the script mid-build is safe.
{
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
kit=${PELVARO_WIN_KIT:-$HOME/.cache/pelvaro-win-kit}
# Beside the main checkout, which a worktree elsewhere finds through git.
main_checkout=$(cd "$(git -C "$root" rev-parse --git-common-dir 2>/dev/null || echo "$root/.git")/.." 2>/dev/null && pwd || echo "$root")
third_party=${PELVARO_THIRD_PARTY:-}
if [ -z "$third_party" ]; then
  third_party=$root/../shared/third_party
  [ -d "$third_party" ] || third_party=$main_checkout/../shared/third_party
fi
jobs=${PELVARO_KIT_JOBS:-8}
sums=$here/windows-kit.sha256
prefix=$kit/qt
triple=x86_64-w64-mingw32
sysroot=/usr/$triple
nice_run=(nice -n 15)

mkdir -p "$kit"/{downloads,work,stamps,toolchain,apt/lists/partial}
kit=$(cd "$kit" && pwd)
prefix=$kit/qt
# qt.toolchain.cmake remembers this path: it must outlive the checkout.
toolchain=$kit/toolchain/mingw-w64-posix.cmake
cmp -s "$root/cmake/mingw-w64-posix.cmake" "$toolchain" 2>/dev/null ||
  cp "$root/cmake/mingw-w64-posix.cmake" "$toolchain"

log() { printf '[kit %s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }

for tool in $triple-gcc-posix $triple-g++-posix cmake ninja dpkg-source apt-get; do
  command -v "$tool" >/dev/null || { echo "build-windows-kit: $tool is missing (tools/windows-packages.txt)" >&2; exit 1; }
done

# The checksum a file must have, from the project's list.
expected_sum() { awk -v f="$1" '$2 == f { print $1 }' "$sums"; }

check_file() {
  local file=$1 want got
  want=$(expected_sum "$(basename "$file")")
  [ -n "$want" ] || { echo "build-windows-kit: $(basename "$file") has no checksum in $sums" >&2; exit 1; }
  got=$(sha256sum "$file" | cut -d' ' -f1)
  [ "$want" = "$got" ] || { echo "build-windows-kit: $file: checksum $got, expected $want" >&2; exit 1; }
}

apt_private=(-o Dir::Etc::sourcelist="$kit/apt/sources.list" -o Dir::Etc::sourceparts=/dev/null
             -o Dir::State::Lists="$kit/apt/lists" -o Dir::Cache="$kit/apt/cache")
apt_updated=""

# Downloads a Debian source package once (NAME VERSION) and checks its files.
fetch_debian() {
  local name=$1 version=$2 upstream=${2%-*} files f
  files=$(awk -v n="${name}_" 'index($2, n) == 1 { print $2 }' "$sums")
  local have=yes
  for f in $files; do [ -f "$kit/downloads/$f" ] || have=""; done
  if [ -z "$have" ]; then
    if [ -z "$apt_updated" ]; then
      echo "deb-src http://deb.debian.org/debian bookworm main" > "$kit/apt/sources.list"
      mkdir -p "$kit/apt/cache/archives/partial"
      log "apt: reading bookworm's source index"
      apt-get "${apt_private[@]}" update -qq
      apt_updated=yes
    fi
    log "apt: fetching source package $name $version"
    (cd "$kit/downloads" && apt-get "${apt_private[@]}" source --download-only -qq "$name=$version" 2>&1 |
      grep -v 'unsandboxed' || true)
  fi
  for f in $files; do check_file "$kit/downloads/$f"; done
  [ -n "$files" ] || { echo "build-windows-kit: no checksums for $name" >&2; exit 1; }
}

# Unpacks a part's sources afresh into work/NAME/src.
unpack_debian() {
  local name=$1 version=$2 dir=$kit/work/$3
  rm -rf "$dir"; mkdir -p "$dir"
  dpkg-source --no-check -x "$kit/downloads/${name}_${version#*:}.dsc" "$dir/src" >/dev/null
}

unpack_archive() {
  local archive=$third_party/$1 dir=$kit/work/$2
  [ -f "$archive" ] || { echo "build-windows-kit: $archive is missing (PELVARO_THIRD_PARTY)" >&2; exit 1; }
  check_file "$archive"
  rm -rf "$dir"; mkdir -p "$dir/src"
  tar -xf "$archive" -C "$dir/src" --strip-components=1
}

# Runs a step into a log of the part's folder; on failure shows its end.
step() {
  local log=$1; shift
  "$@" >"$log" 2>&1 || { echo "build-windows-kit: failed, see $log:" >&2; tail -40 "$log" >&2; return 1; }
}

# --- the parts ------------------------------------------------------------

build_qtbase() {
  fetch_debian qt6-base 6.4.2+dfsg-10
  unpack_debian qt6-base 6.4.2+dfsg-10 qtbase
  # A rebuilt Qt invalidates everything installed on top of it.
  rm -rf "$prefix"
  local w=$kit/work/qtbase
  # Debian's source drops the wintab header, hence no tablet events; with
  # OpenGL off the Windows platform plugin of 6.4.2 does not compile, so
  # OpenGL stays on (loaded at run time). TLS through Schannel.
  step "$w/configure.log" "${nice_run[@]}" cmake -S "$w/src" -B "$w/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl_dynamic=ON \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
  step "$w/build.log" "${nice_run[@]}" cmake --build "$w/build" -j "$jobs"
  step "$w/install.log" cmake --install "$w/build"
}

# A Qt module on top of the kit's Qt, through its own qt-configure-module.
qt_module() {
  local part=$1 w=$kit/work/$1; shift
  mkdir -p "$w/build"
  (cd "$w/build" && step "$w/configure.log" "${nice_run[@]}" "$prefix/bin/qt-configure-module" "$w/src" -- -Wno-dev "$@")
  step "$w/build.log" "${nice_run[@]}" cmake --build "$w/build" -j "$jobs"
  step "$w/install.log" cmake --install "$w/build"
}

build_qtsvg() { unpack_archive qtsvg-everywhere-src-6.4.2.tar.xz qtsvg; qt_module qtsvg; }
build_qtimageformats() {
  unpack_archive qtimageformats-everywhere-src-6.4.2.tar.xz qtimageformats
  # The bundled libwebp and libtiff; no system copies exist for Windows here.
  qt_module qtimageformats -DFEATURE_system_webp=OFF -DFEATURE_system_tiff=OFF -DFEATURE_jasper=OFF -DFEATURE_mng=OFF
}
build_qtwebsockets() { unpack_archive qtwebsockets-everywhere-src-6.4.2.tar.xz qtwebsockets; qt_module qtwebsockets; }
build_qtcharts() { unpack_archive qtcharts-everywhere-src-6.4.2.tar.xz qtcharts; qt_module qtcharts; }

build_qtshadertools() {
  fetch_debian qt6-shadertools 6.4.2-1
  unpack_debian qt6-shadertools 6.4.2-1 qtshadertools
  qt_module qtshadertools
}

build_qtmultimedia() {
  fetch_debian qt6-multimedia 6.4.2-5
  unpack_debian qt6-multimedia 6.4.2-5 qtmultimedia
  local w=$kit/work/qtmultimedia fold=$kit/work/qtmultimedia/case-folded h lower
  # The sources include some headers by another case than their files have
  # (Windows' file names ignore it): a folder of links under the names asked
  # for, to mingw's and Qt's headers.
  mkdir -p "$fold"
  local names
  names=$(find "$w/src" -type f)
  grep -rhoE '#\s*include\s*[<"][A-Za-z0-9_]+\.h[>"]' "$w/src/src" | sed -E 's/.*[<"](.*)[>"]/\1/' | sort -u |
    while read -r h; do
      [ -e "$sysroot/include/$h" ] && continue
      grep -q "/$h\$" <<<"$names" && continue
      lower=$(find "$sysroot/include" "$prefix"/include/Qt* -maxdepth 1 -iname "$h" -print -quit)
      if [ -n "$lower" ]; then ln -sf "$lower" "$fold/$h"; fi
    done
  local lib=$sysroot/lib
  qt_module qtmultimedia -DFEATURE_gstreamer=OFF -DFEATURE_ffmpeg=OFF -DFEATURE_wmf=ON \
    -DCMAKE_CXX_FLAGS="-I$fold" -DCMAKE_C_FLAGS="-I$fold" \
    -DWMF_MF_LIBRARY="$lib/libmf.a" -DWMF_MFPLAT_LIBRARY="$lib/libmfplat.a" \
    -DWMF_MFUUID_LIBRARY="$lib/libmfuuid.a" -DWMF_MFCORE_LIBRARY="$lib/libmfcore.a" \
    -DWMF_PROPSYS_LIBRARY="$lib/libpropsys.a" -DWMF_STRMIIDS_LIBRARY="$lib/libstrmiids.a" \
    -DWMF_DMOGUIDS_LIBRARY="$lib/libdmoguids.a" -DWMF_MSDMO_LIBRARY="$lib/libmsdmo.a" \
    -DWMF_EVR_LIBRARY="$lib/libevr.a" -DWMF_MFREADWRITE_LIBRARY="$lib/libmfreadwrite.a" \
    -DWMF_WMCODECDSPUUID_LIBRARY="$lib/libwmcodecdspuuid.a" -DWMF_INCLUDE_DIR="$sysroot/include"
}

build_qtkeychain() {
  unpack_archive qtkeychain-0.14.3.tar.xz qtkeychain
  local w=$kit/work/qtkeychain
  # On Windows it keeps secrets in the credential store (CredWrite/CredRead).
  step "$w/configure.log" "${nice_run[@]}" cmake -S "$w/src" -B "$w/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_WITH_QT6=ON -DBUILD_TRANSLATIONS=OFF \
    -DBUILD_TEST_APPLICATION=OFF -DUSE_CREDENTIAL_STORE=ON
  step "$w/build.log" "${nice_run[@]}" cmake --build "$w/build" -j "$jobs"
  step "$w/install.log" cmake --install "$w/build"
}

build_rlottie() {
  fetch_debian rlottie 0.1+dfsg-4+deb12u2
  unpack_debian rlottie 0.1+dfsg-4+deb12u2 rlottie
  local w=$kit/work/rlottie
  # Debian's source takes stb_image and RapidJSON from libstb-dev and
  # rapidjson-dev (headers only, the same for any target): a folder with just
  # those headers, not the host's whole include folder. `ulong` is glibc's; the parser's asserts are off as in
  # Debian's build; warnings of the Windows compiler
  # are not errors here.
  mkdir -p "$w/include"
  ln -sfn /usr/include/stb "$w/include/stb"
  ln -sfn /usr/include/rapidjson "$w/include/rapidjson"
  printf '%s\n' 'typedef unsigned long ulong;' '#define RAPIDJSON_ASSERT(x) ((void)0)' > "$w/include/compat.h"
  sed -i 's/^\( *\)-Werror$/\1/' "$w/src/CMakeLists.txt"
  step "$w/configure.log" "${nice_run[@]}" cmake -S "$w/src" -B "$w/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-isystem $w/include -include $w/include/compat.h" \
    -DLOTTIE_MODULE=OFF -DLOTTIE_TEST=OFF -DLOTTIE_THREAD=ON -DBUILD_SHARED_LIBS=ON \
    -DLIB_INSTALL_DIR="$prefix/lib"
  step "$w/build.log" "${nice_run[@]}" cmake --build "$w/build" -j "$jobs"
  step "$w/install.log" cmake --install "$w/build"
  # Its install rules know no DLL folder (and default to the host's /usr/lib
  # without LIB_INSTALL_DIR).
  mkdir -p "$prefix/bin"
  cp "$w/build/librlottie.dll" "$prefix/bin/"
}

build_nlohmann_json() {
  fetch_debian nlohmann-json3 3.11.2-2
  unpack_debian nlohmann-json3 3.11.2-2 nlohmann_json
  local w=$kit/work/nlohmann_json
  step "$w/configure.log" cmake -S "$w/src" -B "$w/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DJSON_BuildTests=OFF -DJSON_Install=ON
  step "$w/install.log" cmake --install "$w/build"
}

# --- what to rebuild -------------------------------------------------------

# A part's key: its recipe, its archives' checksums, the toolchain, and the
# keys of the parts it builds on.
declare -A key
part_key() {
  local part=$1; shift
  local archives=$1; shift
  {
    declare -f "build_$part"
    declare -f "build_$part" | grep -q qt_module && declare -f qt_module
    grep -E "$archives" "$sums" || true
    cat "$root/cmake/mingw-w64-posix.cmake"
    $triple-g++-posix --version | head -1
    for dep in "$@"; do echo "${key[$dep]}"; done
  } | sha256sum | cut -d' ' -f1
}

total_start=$(date +%s)
run_part() {
  local part=$1 archives=$2; shift 2
  key[$part]=$(part_key "$part" "$archives" "$@")
  local stamp=$kit/stamps/$part
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${key[$part]}" ]; then
    log "$part: up to date"
    return
  fi
  rm -f "$stamp"
  log "$part: building (log in $kit/work/$part/)"
  local start=$(date +%s)
  "build_$part"
  local took=$(( $(date +%s) - start ))
  echo "${key[$part]}" > "$stamp"
  log "$part: done in $((took / 60)) min $((took % 60)) s"
  echo "$part $took" >> "$kit/stamps/times"
}

# Parts that build on qtbase alone go side by side, a few at a time, sharing
# the jobs, so that together they use no more of the machine than one.
side_by_side() {
  local width=3 spec part
  local saved_jobs=$jobs
  jobs=$(( saved_jobs / width > 1 ? saved_jobs / width : 1 ))
  rm -f "$kit"/stamps/*.failed
  for spec in "$@"; do
    set -- $spec
    part=$1
    key[$part]=$(part_key "$@")
    while [ "$(jobs -rp | wc -l)" -ge "$width" ]; do wait -n || true; done
    ( run_part "$@" || touch "$kit/stamps/$part.failed" ) &
  done
  wait
  jobs=$saved_jobs
  local failed
  failed=$(cd "$kit/stamps" && ls -- *.failed 2>/dev/null | sed 's/\.failed$//' | tr '\n' ' ' || true)
  [ -z "$failed" ] || { echo "build-windows-kit: failed: $failed" >&2; return 1; }
}

# Every download first: the parts then only check them.
fetch_debian qt6-base 6.4.2+dfsg-10
fetch_debian qt6-shadertools 6.4.2-1
fetch_debian qt6-multimedia 6.4.2-5
fetch_debian rlottie 0.1+dfsg-4+deb12u2
fetch_debian nlohmann-json3 3.11.2-2

run_part qtbase 'qt6-base_'
run_part nlohmann_json 'nlohmann-json3_' qtbase
side_by_side "qtshadertools qt6-shadertools_ qtbase" "qtsvg qtsvg- qtbase" "qtwebsockets qtwebsockets- qtbase" \
  "qtimageformats qtimageformats- qtbase" "qtcharts qtcharts- qtbase" "qtkeychain qtkeychain- qtbase" \
  "rlottie rlottie_ qtbase"
run_part qtmultimedia 'qt6-multimedia_' qtbase qtshadertools

took=$(( $(date +%s) - total_start ))
log "kit ready in $prefix ($((took / 60)) min $((took % 60)) s this run)"
exit
}
