#!/bin/sh
# make_document answers a command line it cannot take with its usage on
# standard error and status 2, and writes no file; a good one writes FILE.
# Usage: make_document_test.sh MAKE_DOCUMENT
tool=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/make-document.XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 2
failed=0
for words in "--help" "-h" "--version" "" "x 12q" "x -5" "x 99999999999999999999" "x 1 nosuch" "x 1 menu extra"; do
  # shellcheck disable=SC2086
  "$tool" $words >out 2>err
  status=$?
  if [ "$status" -ne 2 ] || ! grep -q '^usage: make_document FILE' err || [ -s out ] ||
    [ "$(ls | grep -v -e '^out$' -e '^err$')" != "" ]; then
    echo "FAILED: make_document $words: status $status, files: $(ls | tr '\n' ' ')"
    failed=1
  fi
  rm -f ./*
done
"$tool" doc.txt 1000 menu && [ "$(wc -c <doc.txt)" -eq 1000 ] || { echo "FAILED: make_document doc.txt 1000 menu"; failed=1; }
[ "$failed" -eq 0 ] && echo "make_document: 1 passed, 0 failed"
exit "$failed"
