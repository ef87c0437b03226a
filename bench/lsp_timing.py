#!/usr/bin/env python3
"""Times dotmenu-lsp's answers on large documents and reads its peak memory.

Usage: bench/lsp_timing.py SERVER [DOCUMENT...]

Without DOCUMENT it times documents of 63,999 bytes each: a dense one of
small blocks, three keys each, made here, and, when build/bench/make_document
is built beside the server, every kind it makes (the benchmarks' menu
document, "headers" and "blocks", and the shapes: blocks without up lines or
choice lines, a deep chain, shared stems, documents full of reports...).
For each it opens the document, asks every kind of request at up to 150
places (headers, choice lines, up lines, choice rows, text) and makes 50
incremental changes, timing each from the write of the request to the read
of its answer's last byte (for an open or a change, of its diagnostics). It
prints the median, the 95th percentile and the largest time of each kind
against the budget (50 ms for an open or a change, 20 ms for any other
request), on the dense document how many times a hover on a header line
references, prepareRename and rename take (at most 4), and the server's peak
resident set (VmHWM) with the document open, then with ten copies of it
open (for the dense document at most 32 and 64 MB). It ends with status 1
when a figure is over its budget.
"""
import json
import os
import subprocess
import sys
import time

SIZE = 63999


def dense_document(size):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbcdefghijklmnopqrstuvw"
    n = len(digits)
    stem = lambda i: digits[i // n // n % n] + digits[i // n % n] + digits[i % n]
    # Breadth first: block i has children 3i+1..3i+3, keyed a, b, c.
    codes = ["aaaaa"]
    parents = [None]
    text = "\r\n"
    i = 0
    blocks = []
    while True:
        for k in "abc":
            codes.append("a" + stem(i) + k)
            parents.append(i)
        up = "zz" if i == 0 else codes[parents[i]]
        block = ".%s Block %d\r\na  first\r\nb  second\r\nc  third\r\n.y%s\r\n.z%s\r\n" % (codes[i], i, stem(i), up)
        if len(text) + len(block) > size - 2:
            break
        text += block
        i += 1
    return (text + "x" * size)[:size]


class Server:
    def __init__(self, binary):
        self.p = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 1
        self.buffer = b""

    def send(self, obj):
        body = json.dumps(obj).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def read(self):
        # The header first, then the body by its length, so a large body is
        # read in few pieces. `self.arrived` is when its last byte was read,
        # before this client spends its own time decoding it.
        while b"\r\n\r\n" not in self.buffer:
            self.more()
        head, _, rest = self.buffer.partition(b"\r\n\r\n")
        length = int(head.split(b":")[1])
        pieces = [rest]
        have = len(rest)
        while have < length:
            chunk = self.more(keep=False)
            pieces.append(chunk)
            have += len(chunk)
        self.arrived = time.perf_counter()
        body = b"".join(pieces)
        self.buffer = body[length:]
        return json.loads(body[:length])

    def more(self, keep=True):
        chunk = os.read(self.p.stdout.fileno(), 1 << 20)
        if not chunk:
            raise SystemExit("the server ended")
        if keep:
            self.buffer += chunk
        return chunk

    def call(self, method, params):
        rid = self.next_id
        self.next_id += 1
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "id": rid, "method": method, "params": params})
        while True:
            m = self.read()
            if m.get("id") == rid and "method" not in m:
                return self.arrived - start, m

    def notify_until_diagnostics(self, method, params):
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "method": method, "params": params})
        while True:
            m = self.read()
            if m.get("method") == "textDocument/publishDiagnostics":
                return self.arrived - start, m

    def peak_rss_kib(self):
        with open("/proc/%d/status" % self.p.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0


def places(text):
    lines = text.split("\n")
    kinds = {"header": [], "choice": [], "up": [], "row": [], "text": []}
    for n, line in enumerate(lines):
        if line.startswith(".y"):
            kinds["choice"].append((n, 3))
        elif line.startswith(".z"):
            kinds["up"].append((n, 3))
        elif line.startswith("."):
            kinds["header"].append((n, 2))
        elif len(line) > 2 and line[1] == " " or line[:3] in ("a  ", "b  ", "c  "):
            kinds["row"].append((n, 0))
        else:
            kinds["text"].append((n, 1))
    out = []
    for k, v in kinds.items():
        step = max(1, len(v) // 30)
        out += [(line, ch, k) for line, ch in v[::step][:30]]
    return out


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


OPEN_BUDGET = 0.050    # didOpen or didChange to its diagnostics
REQUEST_BUDGET = 0.020  # any other request to its answer
RATIO_BUDGET = 4.0      # references, prepareRename, rename over a hover on a header
RSS_ONE_KIB = 32 * 1024
RSS_TEN_KIB = 64 * 1024
AT_PLACES = (("textDocument/definition", {}), ("textDocument/references", {"context": {"includeDeclaration": True}}),
             ("textDocument/hover", {}), ("textDocument/prepareRename", {}), ("textDocument/rename", {"newName": "qqq"}),
             ("textDocument/completion", {}), ("textDocument/documentHighlight", {}))
WHOLE = ("textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/codeAction",
         "textDocument/semanticTokens/full", "textDocument/inlayHint")


def started(binary):
    s = Server(binary)
    s.call("initialize", {"capabilities": {"general": {"positionEncodings": ["utf-8"]}}})
    s.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    return s


def opened(s, uri, text):
    return s.notify_until_diagnostics("textDocument/didOpen",
                                      {"textDocument": {"uri": uri, "languageId": "dotmenu", "version": 1, "text": text}})[0]


def ended(s):
    rss = s.peak_rss_kib()
    s.call("shutdown", None)
    s.send({"jsonrpc": "2.0", "method": "exit"})
    s.p.wait()
    return rss


def time_changes(s, uri, where):
    times = []
    for v in range(50):
        line = where[v % len(where)][0] if where else 0
        change = {"range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": 0}}, "text": ""}
        if v % 2 == 0:
            change["text"] = "x"
        else:
            change["range"]["end"]["character"] = 1
        times.append(s.notify_until_diagnostics(
            "textDocument/didChange", {"textDocument": {"uri": uri, "version": v + 2}, "contentChanges": [change]})[0])
    return times


def time_requests(s, doc, where, times, header_hovers):
    everything = {"textDocument": doc, "range": {"start": {"line": 0, "character": 0}, "end": {"line": 99999, "character": 0}}}
    for method in WHOLE:
        times[method] = [s.call(method, everything)[0] for _ in range(20)]
    times["workspace/symbol"] = [s.call("workspace/symbol", {"query": q})[0] for q in ("", "a", "block", "zzz") * 5]
    for method, extra in AT_PLACES:
        times[method] = []
        for line, ch, kind in where:
            params = dict(extra, textDocument=doc, position={"line": line, "character": ch})
            t = s.call(method, params)[0]
            times[method].append(t)
            if method == "textDocument/hover" and kind == "header":
                header_hovers.append(t)


def report(name, text, where, times, rss):
    print("%s (%d bytes, %d places):" % (name, len(text.encode()), len(where)))
    over = []
    for k, v in times.items():
        budget = OPEN_BUDGET if k.startswith("did") else REQUEST_BUDGET
        verdict = "" if pct(v, 95) <= budget else "  OVER %.0f ms" % (1000 * budget)
        if verdict:
            over.append("%s %s" % (name, k))
        print("  %-34s n=%4d  median %6.1f ms  p95 %6.1f ms  max %6.1f ms%s" %
              (k, len(v), 1000 * pct(v, 50), 1000 * pct(v, 95), 1000 * max(v), verdict))
    print("  peak RSS %.1f MB%s" % (rss / 1024.0, "" if rss <= RSS_ONE_KIB else "  OVER 32 MB"))
    if rss > RSS_ONE_KIB and name == "dense":
        over.append("%s RSS" % name)
    return over


def ratios(name, times, header_hovers):
    hover = pct(header_hovers, 50)
    over = []
    for k in ("textDocument/references", "textDocument/prepareRename", "textDocument/rename"):
        r = pct(times[k], 50) / hover if hover > 0 else 0
        print("  %-34s median %.1f times a hover on a header%s" % (k, r, "" if r <= RATIO_BUDGET else "  OVER 4"))
        if r > RATIO_BUDGET:
            over.append("%s %s ratio" % (name, k))
    return over


def time_document(binary, name, text, dense=False):
    s = started(binary)
    uri = "file:///bench/%s.txt" % name
    doc = {"uri": uri}
    times = {"didOpen+diagnostics": [opened(s, uri, text)]}
    where = places(text)
    header_hovers = []
    time_requests(s, doc, where, times, header_hovers)
    times["didChange+diagnostics"] = time_changes(s, uri, where)
    over = report(name, text, where, times, ended(s))
    if dense and header_hovers:
        over += ratios(name, times, header_hovers)
    return over


def ten_open(binary, name, text):
    s = started(binary)
    for n in range(10):
        opened(s, "file:///bench/%s-%d.txt" % (name, n), text)
    rss = ended(s)
    print("%s, ten copies open: peak RSS %.1f MB%s" % (name, rss / 1024.0, "" if rss <= RSS_TEN_KIB else "  OVER 64 MB"))
    return [] if rss <= RSS_TEN_KIB or name != "dense" else ["%s ten copies RSS" % name]


def documents(binary, files):
    if files:
        return [(os.path.splitext(os.path.basename(f))[0], open(f, "rb").read().decode("utf-8", "replace")) for f in files]
    docs = [("dense", dense_document(SIZE))]
    maker = os.path.join(os.path.dirname(binary), "bench", "make_document")
    if not os.path.exists(maker):
        return docs
    kinds = ["menu", "headers", "blocks", "no-up", "no-choice", "chain", "shared", "hub", "missing-up", "dots",
             "reports", "wide", "long"]
    for kind in kinds:
        path = "/tmp/dotmenu-lsp-%s.txt" % kind
        if subprocess.run([maker, path, str(SIZE), kind], stderr=subprocess.DEVNULL).returncode != 0:
            continue
        docs.append((kind, open(path, "rb").read().decode("utf-8", "replace")))
    return docs


def main():
    # An older server's outline of a deep chain nests thousands of levels,
    # deeper than Python's decoder takes by default.
    sys.setrecursionlimit(50000)
    binary = sys.argv[1]
    over = []
    for name, text in documents(binary, sys.argv[2:]):
        over += time_document(binary, name, text, dense=name == "dense")
        over += ten_open(binary, name, text)
    if over:
        print("over the budget: " + ", ".join(over))
        sys.exit(1)


if __name__ == "__main__":
    main()
