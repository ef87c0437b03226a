#!/bin/sh
# The archives of make dist, checked as a user without Debian would meet
# them: their checksums; the Linux archive unpacked into an otherwise empty
# root, where each program runs by itself (chroot in namespaces of its own,
# with no network), and browses the tour from a pipe as the build tree's
# dotmenu does; the source archive unpacked and built. One line when all is
# well, the reason in full when not. The empty root needs root, or a user
# namespace that maps the user to root: where neither can be had, that part
# is skipped with the reason.
# Usage: scripts/check-dist.sh BUILD_DIR [JOBS]
set -u
build=${1:?build directory}
jobs=${2:-4}
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/dotmenu-dist-check.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAILED: dist: $*"
  status=1
}

sh "$src/scripts/dist.sh" linux "$build" >"$work/dist.log" 2>&1 || { cat "$work/dist.log"; fail "make dist"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=dotmenu-$version-linux-x86_64
(cd "$build" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the archives"

# The keys of a browse of the tour, and what the build tree's dotmenu writes for them.
keys='a1z2zz3azzb?cab zd  ze7 fz.'
printf '%s' "$keys" | "$build/dotmenu" "$src/examples/tour.txt" >"$work/want.out"

root=$work/root
mkdir "$root"
tar -C "$root" -xzf "$build/$name.tar.gz" || fail "the Linux archive does not unpack"
prefix=/$name
cmp -s "$root$prefix/share/doc/dotmenu/examples/tour.txt" "$src/examples/tour.txt" || fail "the archive's tour is not the sources'"
# in_root PROGRAM ARGUMENT...: runs the archive's PROGRAM inside the root.
if [ "$(id -u)" = 0 ]; then
  jail="unshare --mount --net --fork chroot $root"
else
  jail="unshare --map-root-user --mount --net --fork chroot $root"
fi
in_root() {
  program=$1
  shift
  $jail "$prefix/bin/$program" "$@"
}
skipped=""
if ! in_root dotmenu --version >/dev/null 2>"$work/jail.err"; then
  skipped="skipped the empty root: it needs root or a user namespace ($(head -n 1 "$work/jail.err"))"
else
  for program in dotmenu dotmenu-check dotmenu-html dotmenu-lsp; do
    got=$(in_root "$program" --version 2>&1) || fail "$program --version in the empty root: status $?: $got"
    [ "$got" = "$("$build/$program" --version)" ] || fail "$program --version in the empty root wrote: $got"
  done
  printf '%s' "$keys" | in_root dotmenu "$prefix/share/doc/dotmenu/examples/tour.txt" >"$work/got.out" ||
    fail "a browse of the tour in the empty root: status $?"
  cmp -s "$work/got.out" "$work/want.out" || fail "a browse of the tour in the empty root wrote other bytes than the build's"
  got=$(in_root dotmenu --help | tail -n 1)
  [ "$got" = "A guided tour of dotmenu: dotmenu $prefix/share/doc/dotmenu/examples/tour.txt" ] ||
    fail "dotmenu --help in the empty root names the tour as: $got"
  got=$(in_root dotmenu-check "$prefix/share/doc/dotmenu/examples/tour.txt" 2>&1) || fail "dotmenu-check on the tour: status $?"
  [ -z "$got" ] || fail "dotmenu-check on the tour in the empty root wrote: $got"
  in_root dotmenu-html "$prefix/share/doc/dotmenu/examples/tour.txt" /site >"$work/html.log" 2>&1 ||
    { cat "$work/html.log"; fail "dotmenu-html on the tour in the empty root"; }
  [ -f "$root/site/index.html" ] || fail "dotmenu-html in the empty root wrote no index.html"
  lsp_frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
  got=$({ lsp_frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
    lsp_frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'; lsp_frame '{"jsonrpc":"2.0","method":"exit"}'; } |
    in_root dotmenu-lsp 2>&1) || fail "dotmenu-lsp in the empty root: status $?"
  case $got in *'"serverInfo"'*) ;; *) fail "dotmenu-lsp in the empty root answered: $got" ;; esac
fi

# The source archive builds the programs, and they browse as the build's do.
tar -C "$work" -xzf "$build/dotmenu-$version-source.tar.gz" || fail "the source archive does not unpack"
sources=$work/dotmenu-$version-source
if cmake -S "$sources" -B "$sources/build" -DDOTMENU_BENCH=OFF >"$work/source.log" 2>&1 &&
  cmake --build "$sources/build" -j "$jobs" --target dotmenu dotmenu-check dotmenu-html dotmenu-lsp >>"$work/source.log" 2>&1; then
  printf '%s' "$keys" | "$sources/build/dotmenu" "$src/examples/tour.txt" >"$work/source.out"
  cmp -s "$work/source.out" "$work/want.out" || fail "the programs built from the source archive browse otherwise"
else
  cat "$work/source.log"
  fail "the source archive does not build"
fi

[ "$status" -eq 0 ] && echo "dist: $name.tar.gz ran in an empty root${skipped:+ ($skipped)}; the source archive builds"
exit "$status"
