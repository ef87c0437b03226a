#!/bin/sh
# make dist and make windows: the archives of a release, each with a
# SHA256SUMS beside it.
#   linux BUILD_DIR     BUILD_DIR/dotmenu-VERSION-linux-x86_64.tar.gz: the
#                       static programs, their manual pages, the completion for
#                       bash, the examples, README and INSTALL, laid out as
#                       under an install prefix; and dotmenu-VERSION-source.tar.gz,
#                       the sources that build them
#   windows WIN_DIR     WIN_DIR/dotmenu-VERSION-windows-x86_64.zip: the .exe
#                       files, README as Windows text, the examples
# The archives hold the files alone, owned by root, dated with the last
# commit, in name order, so that the same sources give the same bytes.
# Usage: scripts/dist.sh linux BUILD_DIR | windows WINDOWS_BUILD_DIR
set -eu
kind=${1:?linux or windows}
tree=${2:?build directory}
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "$tree" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
[ -n "$version" ] || { echo "dist: $tree is not a configured build tree" >&2; exit 2; }
stamp=$(git -C "$src" log -1 --format=%ct 2>/dev/null || echo 0)
stage=$(mktemp -d "${TMPDIR:-/tmp}/dotmenu-dist.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# tarball NAME ARCHIVE: the folder $stage/NAME as a gzip-compressed tar.
tarball() {
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -cf - "$1" | gzip -9n >"$2"
}

# sums ARCHIVE...: SHA256SUMS beside the archives, a line for each.
sums() {
  (cd "$out" && for archive in "$@"; do sha256sum "$(basename "$archive")"; done) >"$out/SHA256SUMS"
}

# The sources as the checkout holds them (its files, modified or not), or,
# where there is no checkout (these very sources, unpacked), every file but
# the build trees.
source_files() {
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$src" ls-files -z --cached | tr '\0' '\n' | while read -r f; do [ -e "$src/$f" ] && echo "$f"; done
  else
    (cd "$src" && find . -path './build*' -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||')
  fi
}

case $kind in
  linux)
    name=dotmenu-$version-linux-x86_64
    for program in dotmenu dotmenu-check dotmenu-html dotmenu-lsp; do
      [ -x "$out/$program" ] || { echo "dist: $program is not built in $tree" >&2; exit 1; }
      if readelf -l "$out/$program" | grep -q 'INTERP'; then
        echo "dist: $program is not linked statically (the toolchain cannot link a static PIE?)" >&2
        exit 1
      fi
    done
    cmake --install "$out" --prefix "$stage/$name" --strip >/dev/null
    cp "$src/README.md" "$stage/$name/README.md"
    sed "s/@VERSION@/$version/g" "$src/package/INSTALL.in" >"$stage/$name/INSTALL"
    tarball "$name" "$out/$name.tar.gz"
    sname=dotmenu-$version-source
    mkdir "$stage/$sname"
    source_files | (cd "$src" && tar -cf - -T -) | tar -C "$stage/$sname" -xf -
    tarball "$sname" "$out/$sname.tar.gz"
    sums "$name.tar.gz" "$sname.tar.gz"
    echo "$tree/$name.tar.gz, $tree/$sname.tar.gz, $tree/SHA256SUMS"
    ;;
  windows)
    name=dotmenu-$version-windows-x86_64
    mkdir -p "$stage/$name/examples"
    for program in dotmenu.exe dotmenu-check.exe; do
      [ -f "$out/$program" ] || { echo "dist: $program is not built in $tree" >&2; exit 1; }
      cp "$out/$program" "$stage/$name/"
    done
    # Notepad and the console's type read text with CR LF line ends.
    sed 's/\r*$/\r/' "$src/README.md" >"$stage/$name/README.txt"
    cp "$src/examples/tour.txt" "$src/examples/broken.txt" "$src/examples/menu.txt" "$stage/$name/examples/"
    rm -f "$out/$name.zip"
    (cd "$stage" && find "$name" -type f | LC_ALL=C sort >"$stage/files" &&
      touch -d "@$stamp" $(cat "$stage/files") &&
      cmake -E tar cf "$out/$name.zip" --format=zip --mtime="$(date -u -d "@$stamp" '+%Y-%m-%d %H:%M:%S') UTC" \
        --files-from="$stage/files")
    sums "$name.zip"
    echo "$tree/$name.zip, $tree/SHA256SUMS"
    ;;
  *)
    echo "usage: scripts/dist.sh linux BUILD_DIR | windows WINDOWS_BUILD_DIR" >&2
    exit 2
    ;;
esac
