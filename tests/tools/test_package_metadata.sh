#!/usr/bin/env bash
# The .deb's menu entry and software-centre metadata, as the build lays them
# out, pass their validators without a single remark; the fonts the package
# links into Debian's font packages are byte for byte the ones in
# assets/fonts, so the installed program looks the same.
# usage: test_package_metadata.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1 stage=$2/packaging
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out=$(desktop-file-validate "$stage/pelvaro.desktop" 2>&1) || fail "desktop-file-validate exited $?"
[ -z "$out" ] || fail "desktop-file-validate: $out"

metainfo=("$stage"/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no metainfo file in $stage"
for file in "${metainfo[@]}"; do
  out=$(appstreamcli validate --no-net --pedantic "$file" 2>&1) || fail "appstreamcli exited $? on $file"
  if grep -E '^[EWIP]: ' <<<"$out"; then fail "appstreamcli has remarks on $file"; fi
done

links=0
for link in "$stage"/fonts/*; do
  [ -L "$link" ] || continue
  links=$((links + 1))
  name=$(basename "$link")
  target=/usr/share/$(readlink "$link" | sed 's#^\(\.\./\)*share/##')
  if [ ! -f "$target" ]; then
    fail "$name links to $target, which no installed package has"
  elif ! cmp -s "$target" "$src/assets/fonts/$name"; then
    fail "$name: Debian's $target differs from assets/fonts/$name"
  fi
done
[ "$links" -gt 0 ] || fail "no font links in $stage/fonts"

[ "$failed" -eq 0 ] && echo "package metadata: clean; $links font links match the bundled files"
exit "$failed"
