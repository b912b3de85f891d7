#!/usr/bin/env bash
# Registers the program as the handler of "pelvaro:" links for this user.
set -euo pipefail
bin=$(realpath "${1:?path of the pelvaro program}")
here=$(cd "$(dirname "$0")/.." && pwd)
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
sed "s|@PELVARO_BIN@|$bin|" "$here/packaging/linux/pelvaro.desktop.in" > "$apps/pelvaro.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database "$apps" >/dev/null 2>&1 || true
command -v xdg-mime >/dev/null && xdg-mime default pelvaro.desktop x-scheme-handler/pelvaro >/dev/null 2>&1 || true
