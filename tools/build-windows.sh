#!/usr/bin/env bash
# Cross-builds pelvaro.exe and the app library for Windows against the Windows
# kit (tools/build-windows-kit.sh), lays out the program's folder with the Qt
# libraries and plugins and the compiler's runtime it needs, and packs it as a
# per-user NSIS installer and a zip, in BUILD_DIR/dist.
#
# usage: build-windows.sh [BUILD_DIR]   (default build-windows)
#   PELVARO_WIN_KIT  the kit folder (default ~/.cache/pelvaro-win-kit)
#   PELVARO_JOBS     compile jobs (default 6)
#   PELVARO_DEFAULT_SERVER  the server address the built program defaults to
#                    (passed on to CMake as PELVARO_DEFAULT_SERVER when set)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
# shellcheck source=tools/windows-kit-env.sh
source "$here/windows-kit-env.sh"
# Warnings fail the build, as in the Linux CI build; `make windows SERVER=…`
# names the default server (none when it is not given).
config=(-DPELVARO_WERROR=ON "-DPELVARO_DEFAULT_SERVER=${PELVARO_DEFAULT_SERVER:-}")
if [ -f "$build/build.ninja" ]; then
  # A tree configured earlier takes the settings of this run too.
  cmake "$build" "${config[@]}" >/dev/null
else
  windows_configure "$build" "${config[@]}"
fi
start=$(date +%s)
nice -n 15 cmake --build "$build" -j "${PELVARO_JOBS:-6}" --target pelvaro app
echo "build-windows: compiled in $(($(date +%s) - start)) s"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
number=$(sed -n 's/^PELVARO_BUILD_NUMBER:STRING=//p' "$build/CMakeCache.txt")
dist=$build/dist
folder=$dist/Pelvaro
rm -rf "$folder"
cmake --install "$build" --prefix "$folder" >/dev/null

# Plugins in the folders Qt looks for beside the program; qt.conf keeps Qt
# from looking at the kit's own path, which a player's machine lacks.
plugins=(platforms/qwindows styles/qwindowsvistastyle iconengines/qsvgicon
         imageformats/qsvg imageformats/qico imageformats/qjpeg imageformats/qgif imageformats/qwebp
         tls/qschannelbackend tls/qcertonlybackend
         multimedia/windowsmediaplugin)
for plugin in "${plugins[@]}"; do
  if [ -f "$qt/plugins/$plugin.dll" ]; then
    mkdir -p "$folder/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin.dll" "$folder/$plugin.dll"
  else
    echo "build-windows: note: the kit has no plugin $plugin" >&2
  fi
done
printf '[Paths]\nPrefix=.\nPlugins=.\n' > "$folder/qt.conf"

# Every DLL a program file imports that the kit or the compiler provides goes
# beside the program (Windows looks there for the app library's too).
search=("${dll_dirs[@]}")
declare -A copied
while :; do
  added=""
  while IFS= read -r dll; do
    key=${dll,,}
    [ -n "${copied[$key]:-}" ] && continue
    copied[$key]=1
    [ -e "$folder/$dll" ] && continue
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$folder/"
        added=yes
        break
      fi
    done
  done < <(find "$folder" -type f \( -name '*.dll' -o -name '*.exe' -o -name 'app.so' \) -exec $triple-objdump -p {} + |
           sed -n 's/^\s*DLL Name: //p' | sort -u)
  [ -n "$added" ] || break
done
$triple-strip --strip-unneeded "$folder"/*.dll "$folder"/*/*.dll "$folder/data/app.so" "$folder/pelvaro.exe" 2>/dev/null || true

# The installer removes exactly the folder's top-level entries on update and
# uninstall.
files=$dist/files.nsh
: > "$files"
for entry in "$folder"/*; do
  name=$(basename "$entry")
  if [ -d "$entry" ]; then echo "RMDir /r \"\$INSTDIR\\$name\"" >> "$files"
  else echo "Delete \"\$INSTDIR\\$name\"" >> "$files"; fi
done
cp "$root/assets/images/Icons/pelvaro.ico" "$dist/pelvaro.ico"
installer=$dist/Pelvaro-$version+$number-setup.exe
makensis -INPUTCHARSET UTF8 -V2 -DVERSION="$version+$number" -DVERSION_NUMBERS="$version.$number" -DSOURCE="$folder" \
  -DFILES="$files" -DICON="$dist/pelvaro.ico" -DOUTFILE="$installer" "$root/packaging/windows/pelvaro.nsi"
zip=$dist/Pelvaro-$version+$number-windows.zip
rm -f "$zip"
(cd "$dist" && zip -qr "$zip" Pelvaro)
echo "build-windows: $(du -sh "$folder" | cut -f1) laid out in $folder"
echo "build-windows: installer $installer ($(du -h "$installer" | cut -f1))"
echo "build-windows: zip $zip ($(du -h "$zip" | cut -f1))"
