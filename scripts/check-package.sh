#!/bin/sh
# Builds the Debian package of BUILD_DIR (make package), checks that lintian
# finds neither error nor warning in it and that it holds exactly the files
# make install installs, unpacks it into a temporary folder and runs every
# program and manual page from there. One line when all is
# well; the reason in full when not.
# Usage: scripts/check-package.sh BUILD_DIR
set -u
build=${1:?build directory}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/dotmenu-package.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
status=0

fail() {
  echo "FAILED: package: $*"
  status=1
}

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack"
  exit 1
}
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no .deb"; exit 1; }

# Debian's own check of the package: no error and no warning. An override
# stands only where lintian misreads (see cmake/package.cmake).
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  grep -q '^[EW]: ' "$work/lintian.log"; then
  fail "lintian:"
  cat "$work/lintian.log"
fi

# The same files as make install puts under the same prefix, but the
# lintian overrides, which only the package holds.
cmake --install "$build" --prefix "$work/installed/usr" --strip >/dev/null 2>&1 || fail "cmake --install"
(cd "$work/installed" && find . -type f | sort) >"$work/installed.list"
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
(cd "$work/root" && find . -type f | grep -v '^\./usr/share/lintian/overrides/dotmenu$' | sort) >"$work/package.list"
if ! cmp -s "$work/installed.list" "$work/package.list"; then
  fail "the package and make install hold different files (< install, > package):"
  diff "$work/installed.list" "$work/package.list"
fi

# Every program, installed and packaged, is stripped; the packaged ones run.
programs=0
for program in "$work"/root/usr/bin/* "$work"/installed/usr/bin/*; do
  [ -f "$program" ] || continue
  case $program in "$work"/root/*) programs=$((programs + 1)) ;; esac
  if readelf -S "$program" 2>/dev/null | grep -q '\.symtab'; then fail "${program#"$work"/} is not stripped"; fi
done
root="$work/root/usr/bin"
# The extended description names every program the package holds.
description=$(dpkg-deb -f "$deb" Description)
for program in "$root"/*; do
  case $description in *"${program##*/}"[!-a-z]*) ;; *) fail "the package's description does not name ${program##*/}" ;; esac
done
out=$("$root/dotmenu" --version 2>&1) || fail "dotmenu --version: status $?"
# The release's version as the build generated it from CMake's project().
version=$(sed -n 's/^#define DOTMENU_RELEASE_VERSION "\(.*\)"$/\1/p' "$build/generated/release/version.h")
[ -n "$version" ] || fail "no release version in $build/generated/release/version.h"
[ "$out" = "dotmenu version $version" ] || fail "dotmenu --version wrote: $out"
# The examples where the manual pages say they are.
examples="$work/root/usr/share/doc/dotmenu/examples"
for example in tour.txt broken.txt menu.txt; do
  cmp -s "$examples/$example" "$src/examples/$example" || fail "the package's examples/$example is not the sources' one"
done
out=$("$root/dotmenu-check" "$examples/tour.txt" 2>&1) || fail "dotmenu-check on the tour: status $?: $out"
[ -z "$out" ] || fail "dotmenu-check on the tour wrote: $out"
if [ -x "$root/dotmenu-html" ]; then
  out=$("$root/dotmenu-html" "$examples/tour.txt" "$work/site" 2>&1) || fail "dotmenu-html on the tour: status $?: $out"
  [ -f "$work/site/index.html" ] || fail "dotmenu-html on the tour wrote no index.html"
fi
if [ -x "$root/dotmenu-lsp" ]; then
  lsp_frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
  out=$({ lsp_frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
    lsp_frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'; lsp_frame '{"jsonrpc":"2.0","method":"exit"}'; } |
    "$root/dotmenu-lsp" 2>&1) || fail "dotmenu-lsp through initialize, shutdown and exit: status $?: $out"
  case $out in *'"serverInfo"'*) ;; *) fail "dotmenu-lsp answered initialize with: $out" ;; esac
fi

# Every manual page, through man itself.
pages=0
for page in $(find "$work/root/usr/share/man" -type f | sort); do
  pages=$((pages + 1))
  if ! MANWIDTH=80 man -l "$page" >"$work/page.txt" 2>"$work/page.err" || [ -s "$work/page.err" ]; then
    fail "man -l $(basename "$page"):"
    cat "$work/page.err"
  elif [ ! -s "$work/page.txt" ]; then
    fail "man -l $(basename "$page") wrote nothing"
  fi
done

depends=$(dpkg-deb -f "$deb" Depends)
[ "$status" -eq 0 ] &&
  echo "package: $(basename "$deb"): lintian-clean; $programs programs and $pages pages run from the unpacked package; depends on: ${depends:-nothing}"
exit "$status"
