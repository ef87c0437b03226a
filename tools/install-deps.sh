#!/bin/sh
# Installs the Debian packages the tests need, when they are missing and we may
# install them; otherwise names the missing package and stops.
set -u
need=""
for pkg in cmake g++ libgtest-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need && exit 0
fi
echo "make check: missing Debian packages:$need (install them with apt-get install$need)" >&2
exit 1
