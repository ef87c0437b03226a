#!/usr/bin/env python3
"""Times dotmenu-lsp's answers on a large document and reads its peak memory.

Usage: bench/lsp_timing.py SERVER [DOCUMENT]

Without DOCUMENT it times two documents of 63,999 bytes each: the benchmarks'
generated one (written by build/bench/make_document, if built beside the
server) and a dense one of small blocks, three keys each, made here. For
each it opens the document, then asks every kind of request at up to 150
places (headers, choice lines, up lines, choice rows, text) and makes 50
incremental changes, timing each from the write of the request to the read
of its answer (for a change, to the read of its diagnostics). It prints the
median, the 95th percentile and the largest time of each kind, and the
server's peak resident set (VmHWM) at the end.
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
        # The header first, then the body by its length, so a large body is read in few pieces.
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
                return time.perf_counter() - start, m

    def notify_until_diagnostics(self, method, params):
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "method": method, "params": params})
        while True:
            m = self.read()
            if m.get("method") == "textDocument/publishDiagnostics":
                return time.perf_counter() - start, m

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
        out += v[::step][:30]
    return out


def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]


def time_document(binary, name, text):
    s = Server(binary)
    uri = "file:///bench/%s.txt" % name
    doc = {"uri": uri}
    s.call("initialize", {"capabilities": {"general": {"positionEncodings": ["utf-8"]}}})
    s.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    times = {}
    t, _ = s.notify_until_diagnostics("textDocument/didOpen",
                                      {"textDocument": {"uri": uri, "languageId": "dotmenu", "version": 1, "text": text}})
    times["didOpen+diagnostics"] = [t]
    where = places(text)
    everything = {"textDocument": doc, "range": {"start": {"line": 0, "character": 0}, "end": {"line": 99999, "character": 0}}}
    for method in ("textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/codeAction"):
        times[method] = [s.call(method, everything)[0] for _ in range(20)]
    for method, extra in (("textDocument/definition", {}), ("textDocument/references", {"context": {"includeDeclaration": True}}),
                          ("textDocument/hover", {}), ("textDocument/prepareRename", {}),
                          ("textDocument/rename", {"newName": "qqq"}), ("textDocument/completion", {})):
        times[method] = []
        for line, ch in where:
            params = dict(extra, textDocument=doc, position={"line": line, "character": ch})
            times[method].append(s.call(method, params)[0])
    times["didChange+diagnostics"] = []
    for v in range(50):
        line = where[v % len(where)][0]
        change = {"range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": 0}}, "text": ""}
        if v % 2 == 0:
            change["text"] = "x"
        else:
            change["range"]["end"]["character"] = 1
        times["didChange+diagnostics"].append(s.notify_until_diagnostics(
            "textDocument/didChange", {"textDocument": {"uri": uri, "version": v + 2}, "contentChanges": [change]})[0])
    rss = s.peak_rss_kib()
    s.call("shutdown", None)
    s.send({"jsonrpc": "2.0", "method": "exit"})
    s.p.wait()
    print("%s (%d bytes, %d places):" % (name, len(text.encode()), len(where)))
    worst = 0
    for k, v in times.items():
        print("  %-30s n=%4d  median %6.1f ms  p95 %6.1f ms  max %6.1f ms" %
              (k, len(v), 1000 * pct(v, 50), 1000 * pct(v, 95), 1000 * max(v)))
        worst = max(worst, pct(v, 95))
    print("  peak RSS %.1f MB" % (rss / 1024.0))
    return worst, rss


def main():
    binary = sys.argv[1]
    docs = []
    if len(sys.argv) > 2:
        docs.append((os.path.basename(sys.argv[2]), open(sys.argv[2], "rb").read().decode("utf-8", "replace")))
    else:
        maker = os.path.join(os.path.dirname(binary), "bench", "make_document")
        if os.path.exists(maker):
            subprocess.run([maker, "/tmp/dotmenu-lsp-generated.txt", str(SIZE)], check=True)
            docs.append(("generated", open("/tmp/dotmenu-lsp-generated.txt", "rb").read().decode()))
        docs.append(("dense", dense_document(SIZE)))
    for name, text in docs:
        time_document(binary, name, text)


if __name__ == "__main__":
    main()
