#!/bin/sh
# The Windows half of make check: cross-builds the Windows tree, then, with
# one wineserver for a private prefix inside that tree, runs its unit tests
# (through wine), the pipe-driven end-to-end and bad-input tests of the Linux
# tree against dotmenu.exe, and the console tests of dotmenu.exe on a
# pseudo-terminal. The wineserver is ended after, however the tests end.
# Usage: tools/check-windows.sh [BUILD_DIR [WINDOWS_BUILD_DIR [JOBS]]]
set -u
build=${1:-build}
win_build=${2:-build-windows}
jobs=${3:-6}
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src" || exit 2

WINEPREFIX="$src/$win_build/wine"
WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and wineboot would ask for them.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

failed=0
step() {
  name=$1
  shift
  started=$(date +%s.%N)
  if "$@"; then
    echo "$name: passed in $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $started }") s"
  else
    echo "FAILED: $name"
    failed=1
  fi
}

cmake -S . -B "$win_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null || exit 1
cmake --build "$win_build" -j "$jobs" || exit 1
cmake --build "$build" -j "$jobs" --target dotmenu_wine_tests dotmenu_wine_pty_tests || exit 1

# The first start of a new prefix (wineboot) takes seconds; a persistent
# server keeps every later start at tens of milliseconds.
# A server left running for this prefix by an earlier run is ended first.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null
wineserver -p || exit 1
trap 'wineserver -k 2>/dev/null' EXIT
step "wine prefix ready" sh -c 'wineboot -u >/dev/null 2>&1'
step "$win_build: unit tests under wine" ctest --test-dir "$win_build" --output-on-failure -j "$jobs"
step "dotmenu.exe: end-to-end and bad input through pipes" "$build/tests/dotmenu_wine_tests" --gtest_brief=1
step "dotmenu.exe: the console on a pseudo-terminal" "$build/tests/pty/dotmenu_wine_pty_tests" --gtest_brief=1

[ "$failed" -eq 0 ] || exit 1
