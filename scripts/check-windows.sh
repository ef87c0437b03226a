#!/bin/sh
# The Windows half of make check: cross-builds the Windows tree, then, with
# one wineserver for a private prefix inside that tree, runs its unit tests
# (through wine), the pipe-driven end-to-end and bad-input tests of the Linux
# tree against dotmenu.exe, and the console tests of dotmenu.exe on a
# pseudo-terminal, once more with dotmenu-api.exe, a test build that draws
# through the console API as on a console without virtual-terminal sequences;
# and the archive of make windows, unpacked, its dotmenu.exe run from there.
# The wineserver is ended after, however the tests end.
# Usage: scripts/check-windows.sh [BUILD_DIR [WINDOWS_BUILD_DIR [JOBS]]]
set -u
build=${1:-build}
win_build=${2:-build-windows}
jobs=${3:-6}
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src" || exit 2
case "$win_build" in
  /*) win_dir=$win_build ;;
  *) win_dir=$src/$win_build ;;
esac

WINEPREFIX="$win_dir/wine"
WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and wineboot would ask for them.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

logs=$(mktemp -d "${TMPDIR:-/tmp}/dotmenu-check-windows.XXXXXX") || exit 2
trap 'rm -rf "$logs"' EXIT
failed=0
# step NAME COMMAND...: runs the command with its output in a log, shown in
# full when it fails or when a test skips, which counts as a failure: every
# case of these suites can run under wine.
step() {
  name=$1
  shift
  started=$(date +%s.%N)
  log="$logs/step.log"
  if "$@" >"$log" 2>&1 && ! grep -q '\[  SKIPPED \]' "$log"; then
    echo "$name: passed in $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $started }") s"
  else
    cat "$log"
    echo "FAILED: $name"
    failed=1
  fi
}

# The builds' output is shown only when they fail.
build_quietly() {
  "$@" >"$logs/build.log" 2>&1 && return 0
  cat "$logs/build.log"
  echo "FAILED: $*"
  exit 1
}
build_quietly cmake -S . -B "$win_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
build_quietly cmake --build "$win_build" -j "$jobs"
# The wine tests of the Linux tree run the programs of this Windows tree.
build_quietly cmake -S . -B "$build" -DDOTMENU_WINDOWS_BUILD="$win_dir"
build_quietly cmake --build "$build" -j "$jobs" --target dotmenu_wine_tests dotmenu_wine_pty_tests dotmenu-api_wine_pty_tests

# The first start of a new prefix (wineboot) takes seconds; a persistent
# server keeps every later start at tens of milliseconds.
# A server left running for this prefix by an earlier run is ended first.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null
wineserver -p || exit 1
trap 'wineserver -k 2>/dev/null; rm -rf "$logs"' EXIT
step "wine prefix ready" sh -c 'wineboot -u >/dev/null 2>&1'
# What make windows builds is stripped: no symbol table, no debugging sections.
stripped() {
  for exe in "$win_build/dotmenu.exe" "$win_build/dotmenu-check.exe"; do
    if x86_64-w64-mingw32-objdump -h "$exe" | grep -q ' \.debug_'; then
      echo "$exe holds debugging sections"
      return 1
    fi
    if ! x86_64-w64-mingw32-objdump -t "$exe" | grep -q '^no symbols$'; then
      echo "$exe holds a symbol table"
      return 1
    fi
  done
}
step "$win_build: the programs are stripped" stripped
step "$win_build: unit tests under wine" ctest --test-dir "$win_build" -V -j "$jobs"
# The archive of make windows, unpacked: its programs run from there, and
# browse the tour from a pipe as the Linux build does.
windows_archive() {
  sh scripts/dist.sh windows "$win_build" || return 1
  (cd "$win_build" && sha256sum --quiet -c SHA256SUMS) || return 1
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
  unpacked="$logs/zip"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$win_dir/dotmenu-$version-windows-x86_64.zip") || return 1
  dir="$unpacked/dotmenu-$version-windows-x86_64"
  for file in dotmenu.exe dotmenu-check.exe README.txt examples/tour.txt examples/broken.txt examples/menu.txt; do
    [ -f "$dir/$file" ] || { echo "the archive has no $file"; return 1; }
  done
  got=$(LC_ALL=C.UTF-8 wine "$dir/dotmenu.exe" --version | tr -d '\r')
  [ "$got" = "$("$build/dotmenu" --version)" ] || { echo "dotmenu.exe --version wrote: $got"; return 1; }
  keys='a1z2zz3azzb?cab zd  ze7 fz.'
  printf '%s' "$keys" | "$build/dotmenu" examples/tour.txt >"$logs/want.out"
  (cd "$dir" && printf '%s' "$keys" | LC_ALL=C.UTF-8 wine dotmenu.exe examples/tour.txt >"$logs/got.out") || return 1
  cmp "$logs/want.out" "$logs/got.out" || { echo "dotmenu.exe from the archive browses the tour otherwise"; return 1; }
}
step "$win_build: the archive, unpacked, runs the tour" windows_archive

# The tests of the built program; the terminal console's own unit tests,
# built into the same binary, concern the Linux build alone.
step "dotmenu.exe: end-to-end and bad input through pipes" "$build/tests/dotmenu_wine_tests" --gtest_brief=1 \
  --gtest_filter='EndToEnd.*:BadInput.*:TerminalProgram.*:WineEnd.*'
step "dotmenu.exe: the console on a pseudo-terminal" "$build/tests/pty/dotmenu_wine_pty_tests" --gtest_brief=1
step "dotmenu-api.exe: the console drawn through the console API" "$build/tests/pty/dotmenu-api_wine_pty_tests" \
  --gtest_brief=1

[ "$failed" -eq 0 ] || exit 1
