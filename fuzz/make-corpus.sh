#!/bin/sh
# Builds the seed corpus of the fuzz targets from the example documents and
# the documents in fuzz/documents/ (the shapes the tests use: both line ends,
# long blocks, control bytes, UTF-8, missing blocks, codes beginning with y
# or z, documents cut short). Run it from anywhere; it rewrites
# fuzz/corpus/browser, fuzz/corpus/check and fuzz/corpus/lsp, and the seeds
# of fuzz/corpus/console it makes (doc-* and keys-*) and of fuzz/corpus/walk
# (all but shape-*), all kept in the repository. Any other console seed was
# added by hand (an input the fuzzer found), as were the walk's shape-*
# seeds (documents of bench's shapes, made by build/bench/make_document), and
# is kept as it is.
set -eu
fuzz=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$fuzz")
browser="$fuzz/corpus/browser"
console="$fuzz/corpus/console"
check="$fuzz/corpus/check"
lsp="$fuzz/corpus/lsp"
walk="$fuzz/corpus/walk"
rm -rf "$browser" "$check" "$lsp"
rm -f "$console"/doc-* "$console"/keys-*
mkdir -p "$browser" "$console" "$check" "$lsp" "$walk"
find "$walk" -type f ! -name 'shape-*' -delete

# Requests for the language server's target: a letter for the method, a
# line and a character, and for a rename or a change its text.
requests="d 1 1
d 4 3
d 2 0
r 1 2
r 6 2
r 2 0
r 9 2
g 2 0
g 4 3
t 0 0
T 2 0
i 0 0
w 0 0 top
w 0 0
h 1 1
h 2 0
h 4 3
h 5 2
p 4 3
n 4 3 tqp
n 6 2 atopq
n 1 2 bbbbb
c 5 2
s 0 0
f 0 0
a 0 0
e 2 0 x  inserted
x 0 0 .aaaaa whole
h 1 1
d 999 0
h 1 9999"

# Key strings for the browser target: a name, then the flag byte ('c' starts
# with the code display on, '-' does not) and the keys. printf %b reads them.
keysets="
walk|-abzz
code|c?a??zz
help|-\\\\x
missing|-qxz
pages|-xxxxxxz
ctrl-z|-b\\032xz
no-key-yet|-\\000a\\000z
escape|-a\\033
"

for doc in "$root"/examples/*.txt "$fuzz"/documents/*.txt; do
  name=$(basename "$doc" .txt)
  cp "$doc" "$browser/$name-nokeys"
  # The checker's and the walk's targets take the document alone.
  cp "$doc" "$check/$name"
  cp "$doc" "$walk/$name"
  { cat "$doc"; printf '\n--requests--\n%s\n' "$requests"; } > "$lsp/$name"
  printf "%s\n" "$keysets" | while IFS='|' read -r kname keys; do
    [ -n "$kname" ] || continue
    { cat "$doc"; printf '\n--keys--\n'; printf '%b' "$keys"; } > "$browser/$name-$kname"
  done
  # The console target: the flag byte (1: UTF-8, 2: switch halfway), then the bytes.
  for flag in 0 1 3; do
    { printf "\\$flag"; head -c 2048 "$doc"; } > "$console/doc-$name-$flag"
  done
done

# Key bytes as terminals send them, terminal replies, and sequences cut short.
sequences="
arrows|\\033[A\\033[B\\033[C\\033[D\\033OA\\033OB\\033OC\\033OD
home-end|\\033[H\\033[F\\033OH\\033OF\\033[1~\\033[4~\\033[7~\\033[8~
ctrl|\\033[1;5H\\033[1;5F\\033[1;5C\\033[1;5D\\033[7^\\033[8^\\033Oc\\033Od
function|\\033OP\\033OQ\\033OR\\033OS\\033[11~\\033[15~\\033[17~\\033[21~\\033[[A\\033[[E
edit|\\033[2~\\033[3~\\033[5~\\033[6~\\033[7\$\\033[3\$\\033[Z
replies|\\033[12;40R\\033[?64;1;2c\\033]11;rgb:0000/0000/0000\\033\\\\\\033P1\$r0m\\033\\\\x
osc-bel|\\033]0;title\\007a\\033]2;x
typed|abc\\177\\015\\011\\000\\303\\251\\342\\206\\220\\360\\237\\230\\200z
alt|\\033a\\033\\303\\251\\033\\033[A\\033
cut-short|\\033[1;\\033O\\033[[\\033]\\033P
broken-utf8|\\303\\303\\251\\355\\240\\200\\364\\220\\200\\200\\300\\257\\302\\233\\233
"
printf "%s\n" "$sequences" | while IFS='|' read -r sname bytes; do
  [ -n "$sname" ] || continue
  for flag in 0 1; do
    { printf "\\$flag"; printf '%b' "$bytes"; } > "$console/keys-$sname-$flag"
  done
done
# Raw streams for the language server: framed messages, cut short, oversized and malformed.
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
init='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":["utf-8"]}}}}'
open='{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a","version":1,"text":"\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa One\n.yone\n.zaaaaa\n"}}}'
change='{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///a","version":2},"contentChanges":[{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":1}},"text":"b"}]}}'
hover='{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a"},"position":{"line":2,"character":0}}}'
{ printf R; frame "$init"; frame "$open"; frame "$change"; frame "$hover"; frame '{"jsonrpc":"2.0","id":3,"method":"shutdown"}'; frame '{"jsonrpc":"2.0","method":"exit"}'; } > "$lsp/raw-session"
{ printf R; frame "$hover"; frame "$init"; frame '{"jsonrpc":"2.0","id":9,"method":"nope"}'; frame '{"id":'; frame '[]'; } > "$lsp/raw-malformed"
{ printf R; frame "$init"; printf 'Content-Length: 100\r\n\r\n{"jsonrpc"'; } > "$lsp/raw-cut-short"
{ printf R; printf 'Content-Type: x\r\nContent-Length: 2\r\n\r\n{}Content-Length: x\r\n\r\n'; } > "$lsp/raw-bad-header"
echo "corpus: $(ls "$browser" | wc -l) browser seeds, $(ls "$console" | wc -l) console seeds," \
  "$(ls "$check" | wc -l) checker seeds, $(ls "$walk" | wc -l) walk seeds, $(ls "$lsp" | wc -l) language server seeds"
