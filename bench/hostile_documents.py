#!/usr/bin/env python3
"""Writes documents of hostile shapes, for comparing two builds or the walk with the driver.

  bench/hostile_documents.py DIR COUNT [SEED]

Writes COUNT files into DIR, each of one kind: trees of blocks (blocks
without up lines or choice lines, up lines before choice lines, codes twice,
blocks of 21 to 26 and 44 to 49 lines), a top block of exactly 21 to 71
lines before its choice line, raw bytes of the format's letters, and trees
with bytes inserted, cut or changed; with LF, CR LF, lone CRs or a mix;
ASCII, UTF-8, code page 437 or broken UTF-8; NUL and 0x1A bytes; and ends
that cut a code, a stem or a dot line short at the end marker. The same
SEED writes the same files.
"""
import os, random, sys

CP437 = bytes(range(0xB0, 0xE0))
UTF8_WORDS = ["Ünïcødé", "日本語のテキスト", "Ελληνικά", "русский", "┌──┐│└┘", "emoji 😀", "ça été"]

def code_chars(r):
    return r.choice([b"a", b"b", b"c", b"1", b"z", b"y", b".", b"\x1a", b"\r", b" ", b"\x00", b"\xe9", b"A"])

def line_end(r, style):
    if style == "lf": return b"\n"
    if style == "crlf": return b"\r\n"
    if style == "cr": return b"\r"
    return r.choice([b"\n", b"\r\n", b"\r", b"\n", b"\n\r", b"\r\r\n"])

def text_line(r, enc):
    k = r.random()
    if k < 0.15: return b""
    if k < 0.2: return b" " * r.randint(1, 4) + (b"\t" if r.random() < .5 else b"")
    if k < 0.3: return b"  " + bytes([r.choice(b"abcxyz19")]) + b"  choice words " + (b"  " + bytes([r.choice(b"abcdz")]) + b"  second column" if r.random() < .4 else b"")
    if enc == "utf8" and k < 0.5: return r.choice(UTF8_WORDS).encode()
    if enc == "cp437" and k < 0.5: return bytes(r.choice(CP437) for _ in range(r.randint(1, 30)))
    if enc == "bad" and k < 0.4: return b"ok \xc3\x28 bad " + r.choice(UTF8_WORDS).encode()
    if k < 0.55: return b"x" * r.randint(70, 200)  # wide
    if k < 0.58: return b"\x00nul\x00"
    if k < 0.6: return b"dot . line .y inside .z text"
    return b"plain text line %d" % r.randint(0, 999)

def block(r, code, stem, up, enc, style, lines, choice=True, upline=True, up_first=False):
    out = [b"." + code + b" title " + (r.choice(UTF8_WORDS).encode() if enc == "utf8" else b"t")]
    for _ in range(lines): out.append(text_line(r, enc))
    dots = []
    if choice: dots.append(b".y" + stem)
    if upline: dots.append(b".z" + up)
    if up_first: dots.reverse()
    out += dots
    return out

def tree_doc(r, enc, style, pages=None):
    codes = [b"aaaaa"]
    lines = [b""]
    queue = [(b"aaaaa", b"zzz", b"top")]
    n = 0
    while queue and n < r.randint(1, 40):
        code, up, stem = queue.pop(0)
        n += 1
        kids = r.sample(b"abcdefgh123z?.\\", r.randint(0, 4))
        for k in kids:
            queue.append((b"a" + stem + bytes([k]), code, bytes(r.choice(b"abcdefgh") for _ in range(3))))
        nlines = pages if pages is not None else r.choice([0, 1, 3, 10, 21, 22, 23, 24, 25, 26, 44, 45, 46, 47, 48, 69, 70, 100])
        shape = r.random()
        lines += block(r, code, stem, b"zz" if code == b"aaaaa" else up, enc, style, nlines,
                       choice=shape > 0.1, upline=shape < 0.85 or shape > 0.95, up_first=r.random() < 0.15)
        if r.random() < 0.05: lines += block(r, code, stem, up, enc, style, 2)  # duplicated code
    out = b""
    for l in lines:
        out += l + line_end(r, style)
    return out

def mutate(r, doc):
    doc = bytearray(doc)
    for _ in range(r.randint(0, 6)):
        k = r.random()
        if not doc: break
        p = r.randrange(len(doc))
        if k < 0.2: doc[p:p] = r.choice([b"\x1a", b"\x00", b"\r", b"\n", b"\n.", b"\n.y", b"\n.z", b"\n.zzz", b"\n.aaaaa", b"\n.y\x1a"])
        elif k < 0.35: del doc[p:p + r.randint(1, 10)]
        elif k < 0.5: doc[p] = r.randrange(256)
        elif k < 0.6: doc[p:p] = doc[r.randrange(len(doc)):][:r.randint(1, 200)]
    return bytes(doc)

def ending(r, doc):
    k = r.random()
    tails = [b"", b"\n", b"\n.", b"\n.y", b"\n.ya", b"\n.yab", b"\n.z", b"\n.za", b"\n.zaaa", b"\n.zaaaa", b"\n.zzz",
             b"\n.aa", b"\n.aaaa", b"\n.aaaaa", b"\n.ab\x1a", b"\n.y\x1a\x1a", b"\n.zz\x1atrailing\n.zzz", b"\x1a\n.ynnn\n.zaaaaa",
             b"\n.aaaaa\x1a", b"\r\n.y", b"\n\n", b"\x1a"]
    if k < 0.6: return doc + r.choice(tails)
    return doc

def paging_doc(r, style):
    # a top block of exactly N lines, then a choice line: edges of 23/24/25 and the look-ahead
    n = r.choice([21, 22, 23, 24, 25, 26, 45, 46, 47, 48, 49, 69, 70, 71])
    out = [b"", b".aaaaa paged"]
    for i in range(n): out.append(r.choice([b"line %d" % i, b"", b"\r", b" "]))
    tail = r.choice([[b".ytop"], [b"", b".ytop"], [b"", b"", b".ytop"], [b"x", b".ytop"], [b".zzz", b".ytop"], [], [b"\x1a"], [b"", b"\x1a.ytop"]])
    out += tail + [b".zzz", b".atopa child", b"c", b".ynone", b".zaaaaa"]
    return b"".join(l + line_end(r, style) for l in out)

def raw_doc(r):
    alphabet = [b"\n", b"\n", b".", b"y", b"z", b"a", b"aaaaa", b"\r", b"\x00", b"\x1a", b" ", b"x", b"\xc3\xa9", b"\xe9", b"\n.y", b"\n.z", b"\n.aaaaa", b"\n.zzz"]
    return b"".join(r.choice(alphabet) for _ in range(r.randint(0, 400)))

def main():
    where, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    os.makedirs(where, exist_ok=True)
    for i in range(count):
        r = random.Random(seed * 1000003 + i)
        kind = r.choice(["tree", "tree", "tree", "paging", "raw", "mutated"])
        enc = r.choice(["ascii", "utf8", "cp437", "bad"])
        style = r.choice(["lf", "crlf", "cr", "mixed"])
        if kind == "tree": doc = tree_doc(r, enc, style)
        elif kind == "paging": doc = paging_doc(r, style)
        elif kind == "raw": doc = raw_doc(r)
        else: doc = mutate(r, tree_doc(r, enc, r.choice(["lf", "crlf", "mixed"])))
        if r.random() < 0.1: doc = doc.lstrip(b"\r\n")  # header on the first line, no line feed before it
        doc = ending(r, doc)[:63999]
        with open(os.path.join(where, "h%05d-%s-%s-%s.txt" % (i, kind, enc, style)), "wb") as f:
            f.write(doc)

main()
