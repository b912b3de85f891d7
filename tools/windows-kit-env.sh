# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by the scripts that cross-build against the Windows kit
# (tools/build-windows-kit.sh builds it): where the kit is, the compiler's
# triple, and how a build tree is configured against it.
#   PELVARO_WIN_KIT  the kit folder (default ~/.cache/pelvaro-win-kit)
# Sets kit, qt, triple and dll_dirs (where the DLLs a program imports come
# from: the kit's Qt, the compiler's runtime, the mingw sysroot); needs root,
# the checkout.
kit=${PELVARO_WIN_KIT:-$HOME/.cache/pelvaro-win-kit}
qt=$kit/qt
triple=x86_64-w64-mingw32
[ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] ||
  { echo "$(basename "$0" .sh): no Windows kit in $kit (tools/build-windows-kit.sh)" >&2; exit 1; }
export PKG_CONFIG_LIBDIR=$qt/lib/pkgconfig PKG_CONFIG_PATH=
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
dll_dirs=("$qt/bin" "$(dirname "$($triple-g++-posix -print-libgcc-file-name)")"
          "/usr/$triple/lib" "/usr/$triple/bin")

# windows_configure BUILD_DIR [CMAKE_ARGS...]: a Release tree for Windows
# against the kit, once.
windows_configure() {
  local build=$1; shift
  [ -f "$build/build.ninja" ] && return 0
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" "$@" >/dev/null
}
