#!/bin/sh
# Installs the Debian packages that building and testing need, when they are
# missing and we may install them; otherwise names what to install and stops.
set -u

# One package a line: what the build and the tests use.
packages="
cmake
g++
make
libgtest-dev
libbenchmark-dev
clang
libclang-rt-14-dev
libvterm-dev
graphviz
groff-base
man-db
dpkg-dev
lintian
chromium
chromium-driver
python3-selenium
fonts-dejavu-core
g++-mingw-w64-x86-64
wine64
nlohmann-json3-dev neovim elpa-eglot
tmux
emscripten
"
# make web installs the pages' JavaScript packages with npm, which a node
# from elsewhere may bring along; Debian's comes as a package of its own.
command -v npm >/dev/null 2>&1 || packages="$packages npm"

need=""
for pkg in $packages; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$need"
  # The package manager's own output is shown only when it fails.
  log=$(mktemp "${TMPDIR:-/tmp}/dotmenu-deps.XXXXXX")
  if { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need; } >"$log" 2>&1; then
    rm -f "$log"
    exit 0
  fi
  cat "$log" >&2
  rm -f "$log"
fi
echo "make check: missing Debian packages:$need; install them with: apt-get install$need" >&2
exit 1
