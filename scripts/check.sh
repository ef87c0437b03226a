#!/bin/sh
# make check: installs what the tests need, configures and builds each tree,
# runs every test suite of each, runs the Windows build's tests under wine
# (scripts/check-windows.sh), checks the Debian package and the archives of
# make dist (scripts/check-package.sh, scripts/check-dist.sh). It writes one
# line per step and suite, and the failures in full; it fails when any suite
# is left out (its library missing), when any test fails, and when a test
# skips, but for a skip of the sanitizer tree whose case passed in the normal
# tree.
# Usage: scripts/check.sh [BUILD_DIR [SANITIZER_BUILD_DIR [JOBS [WINDOWS_BUILD_DIR]]]]
set -u
build=${1:-build}
san_build=${2:-build-asan}
jobs=${3:-6}
win_build=${4:-build-windows}
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src" || exit 2
logs=$(mktemp -d "${TMPDIR:-/tmp}/dotmenu-check.XXXXXX") || exit 2
trap 'rm -rf "$logs"' EXIT
failed=0
# What the suites ran, over both trees.
ran_total=0
failed_total=0

fail() {
  echo "FAILED: $*"
  failed=1
}

# quietly NAME COMMAND...: runs the command with its output in a log, shown
# in full only when the command fails.
quietly() {
  name=$1
  shift
  if "$@" >"$logs/$name.log" 2>&1; then return 0; fi
  cat "$logs/$name.log"
  fail "$name"
  return 1
}

sh scripts/install-deps.sh || exit 1
# The JavaScript the Chromium tests load into the pages (axe-core), as the
# lock file pins it.
if ! command -v npm >/dev/null 2>&1; then
  echo "make check: npm is missing (it comes with Node.js); the site's tests need it for axe-core" >&2
  exit 1
fi
quietly npm-site sh -c 'cd tests/site && npm ci --no-audit --no-fund' || exit 1

# configure TREE [CMAKE ARGUMENTS]: configures the tree again each time, so a
# library installed since the last run is found now.
configure() {
  tree=$1
  shift
  quietly "configure-$tree" cmake -S . -B "$tree" "$@" && quietly "build-$tree" cmake --build "$tree" -j "$jobs"
}

# Which tests of TREE skipped, one name a line, from a ctest log.
skipped_in() {
  sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1"
}

# The reason TREE's test NAME gives for skipping, as GoogleTest prints it.
skip_reason() {
  ctest --test-dir "$1" -V -R "^$(regex_of "$2")\$" </dev/null 2>&1 |
    sed -n '/: Skipped$/,/\[  SKIPPED \]/{/: Skipped$/d;/\[  SKIPPED \]/d;s/^[0-9]*: /    /;p;}'
}

regex_of() {
  printf '%s' "$1" | sed 's/[].[*^$\\+?(){}|]/\\&/g'
}

# run_suites TREE: one ctest run for each suite the tree records, then one
# for any test no suite claims.
run_suites() {
  tree=$1
  tag=$(echo "$tree" | tr / _)
  : >"$logs/$tag.skipped"
  while IFS="$(printf '\t')" read -r suite state reason; do
    if [ "$state" != built ]; then
      fail "$tree: test suite $suite is left out: $reason"
      continue
    fi
    run_ctest "$tree" "$suite" -L "^$(regex_of "$suite")\$" </dev/null
  done <"$tree/dotmenu-suites.txt"
  if ctest --test-dir "$tree" -N -LE . | grep -q '^ *Test *#'; then
    run_ctest "$tree" unlabelled -LE . </dev/null
  fi
}

run_ctest() {
  tree=$1
  suite=$2
  shift 2
  log="$logs/$tag-$suite.log"
  ctest --test-dir "$tree" -j "$jobs" --output-on-failure "$@" </dev/null >"$log" 2>&1
  rc=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$log")
  total=$(echo "$summary" | sed -n 's/.* out of \([0-9]*\)$/\1/p')
  seconds=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec$/\1/p' "$log")
  failures=$(echo "$summary" | sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p')
  ran_total=$((ran_total + ${total:-0}))
  failed_total=$((failed_total + ${failures:-0}))
  skipped_in "$log" >"$logs/$tag-$suite.skipped"
  skips=$(wc -l <"$logs/$tag-$suite.skipped")
  echo "$tree: $suite: ${total:-0} tests in ${seconds:-?} s${summary:+, $summary}" | sed "s/, 100% tests passed, 0 tests failed out of [0-9]*/, all passed/"
  if [ "$rc" -ne 0 ] || [ -z "$total" ] || [ "$total" -eq 0 ]; then
    # The progress lines of the tests that passed are left out.
    grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log"
    fail "$tree: $suite"
  fi
  while read -r name; do
    echo "  skipped: $name"
    skip_reason "$tree" "$name"
  done <"$logs/$tag-$suite.skipped"
  cat "$logs/$tag-$suite.skipped" >>"$logs/$tag.skipped"
}

# A case that depends on the processor, not on anything installed, may skip.
may_skip() {
  case "$1" in
    Scan.WidestSearchRunsHere) return 0 ;;
  esac
  return 1
}

# The web edition's tree, before the normal tree, whose web suite walks its
# pages (make web runs npm ci for the pages' packages).
quietly "web" make web JOBS="$jobs" WEB_BUILD=build-web

# The normal tree: every suite, no skips. Both trees build the test-only
# program with real faults, for the tests of the crash handlers.
if configure "$build" -DDOTMENU_TEST_FAULTS=ON; then
  run_suites "$build"
  while read -r name; do
    may_skip "$name" || fail "$build: $name skipped; make check runs every test"
  done <"$logs/$(echo "$build" | tr / _).skipped"
fi

# The sanitizer tree, with the fuzz targets replaying their corpus. A case
# may skip there only when it passed in the normal tree.
if CXX=${SAN_CXX:-clang++} configure "$san_build" -DDOTMENU_SANITIZE=ON -DDOTMENU_FUZZ=ON -DDOTMENU_FUZZ_COVERAGE=OFF \
  -DDOTMENU_TEST_FAULTS=ON; then
  run_suites "$san_build"
  while read -r name; do
    if may_skip "$name"; then continue; fi
    if grep -qxF "$name" "$logs/$(echo "$build" | tr / _).skipped" 2>/dev/null ||
      ! ctest --test-dir "$build" -N -R "^$(regex_of "$name")\$" | grep -q '^ *Test *#'; then
      fail "$san_build: $name skipped, and it did not run in $build either"
    fi
  done <"$logs/$(echo "$san_build" | tr / _).skipped"
fi

# The Windows build, cross-built, its tests run under wine.
if [ -f "$build/CMakeCache.txt" ]; then
  if sh scripts/check-windows.sh "$build" "$win_build" "$jobs" >"$logs/windows.log" 2>&1; then
    grep -E ': passed in ' "$logs/windows.log"
  else
    cat "$logs/windows.log"
    fail "the Windows build under wine"
  fi
fi

# The Debian package, unpacked and run; the archives of make dist, unpacked
# into an empty root and run, and the source archive built.
if [ "$failed" -eq 0 ]; then
  sh scripts/check-package.sh "$build" || failed=1
  sh scripts/check-dist.sh "$build" "$jobs" || failed=1
fi

# The tests of every suite of both trees, counted in the form CI reads.
echo "tests: $((ran_total - failed_total)) passed, $failed_total failed"
if [ "$failed" -ne 0 ]; then
  echo "make check FAILED"
  exit 1
fi
echo "make check passed"
