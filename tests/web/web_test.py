#!/usr/bin/python3
"""The web edition in headless Chromium, each part against the programs it
stands for: the bytes the reader's core writes against dotmenu's piped
output, its screens at each key wait against dotmenu on a pseudo-terminal,
the playground's reports against dotmenu-check's, and a document loaded,
edited and downloaded against the bytes it came with.

  web_test.py --web DIR --build DIR [--walker BIN] PART [--runs N] [--keys N] [--seed N]

DIR is the tree of make web; --build the tree of dotmenu, dotmenu-check,
dotmenu-html and the pty walker. PART is one of: bytes, screens, reports,
edit, bad, links, look, live, sizes; and measure, which prints the
figures of BENCHMARKS.md (--runs loads, --keys keys, --edits edits).
"""
import argparse
import base64
import functools
import gzip
import http.server
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "site"))
import walk_site  # noqa: E402  (Chromium, the pty walker, the keys WebDriver types)
from walk_site import Failure, Keys, By, WebDriverWait, ActionChains  # noqa: E402

SRC = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLES = os.path.join(SRC, "examples")
SITE_DOCS = os.path.join(SRC, "tests", "site", "documents")


# ---------------------------------------------------------------- documents

def random_document(rng):
    """A document of a few blocks, with the faults and oddities authors and
    hostile files bring: missing or wrong dot lines, CR LF, UTF-8 and code
    page 437 bytes, control bytes, long lines and texts, an end marker inside."""
    letters = "abcdefgh"
    codes = ["aaaaa"] + ["a" + "".join(rng.choice(letters) for _ in range(4)) for _ in range(rng.randint(1, 7))]
    nl = b"\r\n" if rng.random() < 0.3 else b"\n"
    parts = []
    for code in codes:
        parts.append(b"\n." + code.encode() + nl)
        for _ in range(rng.choice([0, 1, 2, 3, 8, 30])):
            parts.append(random_text(rng) + nl)
        if rng.random() < 0.9:
            stem = code[:3] if rng.random() < 0.8 else "".join(rng.choice(letters) for _ in range(3))
            parts.append(b".y" + stem.encode() + nl)
        if rng.random() < 0.9:
            up = ".zzz" if code == "aaaaa" or rng.random() < 0.2 else ".z" + rng.choice(codes)
            parts.append(up.encode() + nl)
    doc = b"".join(parts)
    if rng.random() < 0.2:
        doc = doc[1:]  # no line feed before the top block's header
    if rng.random() < 0.1:
        cut = rng.randint(0, len(doc))
        doc = doc[:cut] + b"\x1a" + doc[cut:]
    return doc


def random_text(rng):
    kind = rng.random()
    if kind < 0.5:
        words = ["the", "menu", "a", "b", "c", "z", "choice", "text", "  ", "é", "ü", "→", "…"]
        return " ".join(rng.choice(words) for _ in range(rng.randint(0, 14))).encode()
    if kind < 0.7:
        return bytes(rng.choice([0x82, 0x81, 0xB0, 0xDB, 0x20, 0x41, 0xE9]) for _ in range(rng.randint(0, 20)))
    if kind < 0.85:
        return bytes(rng.randint(0, 255) for _ in range(rng.randint(0, 30))).replace(b"\n", b"")
    return b"x" * rng.randint(70, 200)


def random_binary(rng):
    return bytes(rng.randint(0, 255) for _ in range(rng.randint(1, 3000)))


KEY_CHOICES = [b"a", b"b", b"c", b"d", b"e", b"f", b"g", b"h", b"z", b"\\", b"?", b"?", b"\r", b" ", b"q",
               b"\x1b[A", b"\x1b[B", b"\x1bOP", b"\x1b[15~", b"\x1b[1;5H", b"\x7f", b"\t", b"\x00", b"\x82",
               "é".encode(), "€".encode(), b"\x1bx", b"\x1b[?1;2$y", b"\x1b]0;t\x07", b"\x1a", b"1", b"y"]


def random_keys(rng, n):
    keys = [rng.choice(KEY_CHOICES) for _ in range(n)]
    if rng.random() < 0.3:
        keys.append(rng.choice([b".", b"\x1b"]))
    return b"".join(keys)


def piped(build, name, doc, keys, option=None):
    """What `dotmenu NAME [OPTION] < KEYS` writes, and its status."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, name), "wb") as f:
            f.write(doc)
        args = [os.path.join(build, "dotmenu"), name] + ([option] if option else [])
        p = subprocess.run(args, input=keys, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=d, timeout=20)
        return p.stdout, p.returncode


def checked(build, name, doc):
    """What `dotmenu-check NAME` writes on standard error."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, name), "wb") as f:
            f.write(doc)
        p = subprocess.run([os.path.join(build, "dotmenu-check"), name], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, cwd=d, timeout=20)
        return p.stderr


# ---------------------------------------------------------------- the page

def b64(data):
    return base64.b64encode(data).decode()


BYTES_JS = "function u(s){var b=atob(s),a=new Uint8Array(b.length);for(var i=0;i<b.length;i++)a[i]=b.charCodeAt(i);return a}"


class Page:
    def __init__(self, driver):
        self.d = driver

    def open(self, url):
        self.d.get(url)
        WebDriverWait(self.d, 20, poll_frequency=0.02).until(
            lambda d: d.execute_script("return !!(window.dotmenuPage && dotmenuPage.ready)"))

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def replay(self, name, doc, keys, option=None):
        r = self.js(BYTES_JS + ";return dotmenuPage.replay(arguments[0],u(arguments[1]),u(arguments[2]),arguments[3])",
                    name, b64(doc), b64(keys), option or "")
        return bytes.fromhex(r["hex"]), r["status"]

    def load(self, name, doc):
        self.js(BYTES_JS + ";dotmenuPage.open(arguments[0],u(arguments[1]))", name, b64(doc))
        time.sleep(0.05)
        self.settle()

    def shown(self):
        return self.js("return dotmenuPage.live.shown")

    def settle(self, before=None):
        """Waits until the terminal has taken the screen of the last key and no sequence waits."""
        def done(d):
            s = d.execute_script("var l=dotmenuPage.live;return [l.shown, l.pending(), l.term._core ? 1 : 1]")
            return (before is None or s[0] > before) and not s[1]
        WebDriverWait(self.d, 10, poll_frequency=0.005).until(done)
        time.sleep(0.01)

    def rows(self):
        return self.js("return dotmenuPage.live.rows()")

    def status(self):
        return self.js("var r=dotmenuPage.live.run;return r?r.status():null")

    def message(self):
        return self.js("var m=document.getElementById('message');return m.hidden?'':m.textContent")


class Server:
    """A static server over DIR on a free local port, in a thread."""

    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def expect(cond, what):
    if not cond:
        raise Failure(what)


def first_difference(a, b):
    n = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return "at byte %d: page %r, dotmenu %r" % (n, a[max(0, n - 20):n + 20], b[max(0, n - 20):n + 20])


# ---------------------------------------------------------------- the parts

def fixed_documents():
    docs = []
    for folder in (EXAMPLES, SITE_DOCS):
        for n in sorted(os.listdir(folder)):
            if n.endswith(".txt"):
                with open(os.path.join(folder, n), "rb") as f:
                    docs.append((n, f.read()))
    return docs


def part_bytes(a, page, log):
    """For the example documents and seeded random ones with random keys: the
    bytes the page's core writes and its exit status equal dotmenu's piped."""
    rng = random.Random(a.seed)
    page.open(a.url("index.html"))
    runs = []
    for name, doc in fixed_documents():
        for _ in range(8):
            runs.append((name, doc, random_keys(rng, rng.randint(0, 40))))
        runs.append((name, doc, random_keys(rng, 20), "c"))
    while len(runs) < a.runs:
        doc = random_document(rng) if rng.random() < 0.85 else random_binary(rng)
        runs.append(("doc%d.txt" % len(runs), doc, random_keys(rng, rng.randint(0, 30))))
    runs.append(("big.txt", b"\n.aaaaa\nx\n.yaaa\n.zzz\n" + b"x" * 64000, b"a"))
    runs.append(("edge.txt", (b"\n.aaaaa\n.yaab\n.zzz\n" + b"y" * 63999)[:63999], b"\\zb"))
    runs.append(("empty.txt", b"", b"a\r"))
    for name, doc, keys, *option in runs:
        option = option[0] if option else None
        want, want_status = piped(a.build, name, doc, keys, option)
        got, status = page.replay(name, doc, keys, option)
        if got != want or status != want_status:
            raise Failure("%s (%d bytes, option %s) with keys %r: status %s, dotmenu %s; %s" % (
                name, len(doc), option, keys, status, want_status, first_difference(got, want)))
    log("%d runs, every byte and status as dotmenu's piped" % len(runs))
    check_escape_timing(a, page)
    log("a lone Escape waits 50 ms for more, a cut-short sequence 500 ms, as on a terminal")


# Types BYTES and, in the same task, tells whether a sequence waits; then
# polls until none waits and tells how long after the typing that was.
TIMED_JS = """
var done = arguments[arguments.length - 1], live = dotmenuPage.live;
var t0 = performance.now();
live.type(new Uint8Array(arguments[0]));
var waited = live.pending(), running = live.run.status() < 0;
var poll = setInterval(function () {
  if (live.pending()) return;
  clearInterval(poll);
  done([waited, running, performance.now() - t0, live.run.status()]);
}, 1);
"""


def check_escape_timing(a, page):
    """Escape alone ends the program once 50 ms have passed with nothing
    after it; the rest of a sequence whose introducer came gets 500 ms, and
    then it is a key of its own (0xFF), as dotmenu's decoder has it. A timer
    never fires early, so only the lower bounds are exact on a busy machine."""
    tour = open(os.path.join(EXAMPLES, "tour.txt"), "rb").read()
    page.d.set_script_timeout(10)
    page.load("tour.txt", tour)
    waited, running, ms, status = page.d.execute_async_script(TIMED_JS, [27])
    expect(waited and running, "a lone ESC waits for what may follow it")
    expect(50 <= ms < 2000 and status == 0, "a lone ESC ends the program after 50 ms, not %.1f ms (status %s)" % (ms, status))
    page.load("tour.txt", tour)
    waited, running, ms, status = page.d.execute_async_script(TIMED_JS, [27, 91])
    expect(waited and running, "ESC [ waits for the rest of its sequence")
    expect(500 <= ms < 3000 and status == -1, "ESC [ is settled after 500 ms, not %.1f ms (status %s)" % (ms, status))
    page.js("dotmenuPage.live.endInput()")
    want, status = piped(a.build, "tour.txt", tour, b"\x1b[")
    got = bytes.fromhex(page.js("return dotmenuPage.live.writtenHex()"))
    expect(got == want and page.status() == status, "ESC [ settled by time is the key it is at the end of a pipe")


SCREEN_KEYS = [ord(c) for c in "abcdefgz\\??"] + [0x0D, 0x0D, 0x1E, 0x1F, 0xD2, 0x82, 0x71]


def part_screens(a, page, log):
    """The terminal's rows at each key wait against dotmenu's on a
    pseudo-terminal, keys typed as a person types them."""
    rng = random.Random(a.seed)
    docs = [(n, d) for n, d in fixed_documents() if n in ("tour.txt", "broken.txt", "menu.txt")]
    docs += [("random%d.txt" % i, random_document(rng)) for i in range(2)]
    page.open(a.url("index.html"))
    steps = 0
    for name, doc in docs:
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, name), "wb") as f:
                f.write(doc)
            walker = walk_site.Walker(a.walker, d, [name])
            try:
                steps += walk_screens(a, page, walker, name, doc, rng)
            finally:
                walker.close()
    log("%d key waits, every screen as dotmenu's on a pseudo-terminal" % steps)


def walk_screens(a, page, walker, name, doc, rng):
    page.load(name, doc)
    walker.start()
    compare_screens(page, walker, name + ": the first screen")
    steps = 0
    for n in range(a.keys):
        code = rng.choice(SCREEN_KEYS) if n < a.keys - 1 else 0x1B
        data, (modifier, key) = walk_site.key_for(code)
        before = page.shown()
        page.js("dotmenuPage.live.focus()")
        ActionChains(page.d).send_keys(key).perform()
        page.settle(before)
        walker.type(data)
        steps += 1
        status = page.status()
        compare_screens(page, walker, "%s after key %02x (key %d)" % (name, code, n), status is not None and status >= 0)
        if status is not None and status >= 0:
            ended = walker.ended()
            expect(ended == "exited %d" % status, "%s: the page ended with %d, dotmenu %s" % (name, status, ended))
            words = page.js("return document.getElementById('status').textContent")
            expect("exit status %d" % status in words, "%s: the end is not told in words: %r" % (name, words))
            # Start again, from the button the end shows.
            before = page.shown()
            page.d.find_element(By.CSS_SELECTOR, "#status button").click()
            page.settle(before)
            walker.start()
            compare_screens(page, walker, name + ": the first screen again")
    return steps


def compare_screens(page, walker, what, ended=False):
    web = page.rows()
    dom = page.js("return dotmenuPage.live.domRows().join('\\n')")
    if dom.replace("\u00a0", " ") != "\n".join(r.rstrip() for r in web.replace("\u00a0", " ").split("\n")):
        raise Failure("%s: the DOM rows are not the terminal's:\n%s" % (what, walk_site.diff(web, dom)))
    if ended:
        # On a terminal an end inside a line adds a line end for the shell's
        # prompt, which the page, like a pipe, does not write.
        x, y = page.js("var b=dotmenuPage.live.term.buffer.active;return [b.cursorX,b.cursorY]")
        if x != 0 and y == 24:
            web = "\n".join(web.split("\n")[1:] + [""])
    got = walker.expect(web)
    if got is not None:
        raise Failure("%s: the page and dotmenu differ:\n%s" % (what, walk_site.diff(web, got)))


NOTHING = "dotmenu-check finds nothing to report."


def part_reports(a, page, log):
    """The playground's reports and outline against dotmenu-check's."""
    rng = random.Random(a.seed)
    docs = fixed_documents() + [("doc%d.txt" % i, random_document(rng)) for i in range(a.runs // 10)]
    docs.append(("big.txt", b"x" * 64000))
    page.open(a.url("play.html"))
    for name, doc in docs:
        page.load(name, doc)
        want = checked(a.build, name, doc).decode(errors="replace")
        got = page.js("return document.getElementById('reports').textContent")
        if want == "":
            want = NOTHING
        if got != want:
            raise Failure("%s: the playground reports\n%s\ndotmenu-check\n%s" % (name, got, want))
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, name), "wb") as f:
                f.write(doc)
            tree = subprocess.run([os.path.join(a.build, "dotmenu-check"), "--tree", name], cwd=d,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode(errors="replace")
        outline = page.js("return Array.from(document.querySelectorAll('#outline button'), b => b.textContent)")
        expect(outline == tree.splitlines(), "%s: the outline is not --tree's:\n%s\n%s" % (name, outline, tree))
        marks = page.js("return dotmenuPage.marks()")
        reports = len(checked(a.build, name, doc).splitlines()) - 1 if want != NOTHING else 0
        expect(marks == reports, "%s: %d marks in the editor for %d reports" % (name, marks, reports))
    log("%d documents, every report and outline as dotmenu-check's" % len(docs))


def download_dir(page):
    d = tempfile.mkdtemp(prefix="dotmenu-web-downloads.")
    page.d.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": d})
    return d


def downloaded(page, folder, name):
    before = set(os.listdir(folder))
    page.d.find_element(By.ID, "download").click()
    path = os.path.join(folder, name)
    for _ in range(200):
        if os.path.exists(path) and not any(f.endswith(".crdownload") for f in os.listdir(folder)):
            with open(path, "rb") as f:
                data = f.read()
            os.remove(path)
            return data
        time.sleep(0.05)
    raise Failure("no download of %s came (the folder held %s, before %s)" % (name, os.listdir(folder), before))


def page_bytes(page):
    return bytes(page.js("return Array.from(dotmenuPage.bytes())"))


def insert(page, offset, text):
    page.js("var v=dotmenuPage.view();v.dispatch({changes:{from:arguments[0],insert:arguments[1]},userEvent:'input.type'})",
            offset, text)
    time.sleep(0.02)


def part_edit(a, page, log):
    """A document loaded, edited and downloaded keeps every byte not edited;
    a code page 437 document takes typed characters as their bytes and
    refuses one the code page lacks; a shared link opens the same bytes."""
    folder = download_dir(page)
    page.open(a.url("play.html"))
    cp437 = b"\n.aaaaa\r\nCaf\x82 \xb0\xdb\r\nbare\n\x01\x7f\t\r\n.yaaa\n.zzz\r\n\x1atail \xff\xfe"
    page.load("cafe.txt", cp437)
    expect(page.js("return dotmenuPage.encoding()") == "cp437", "a code page 437 file is shown as code page 437")
    expect(page_bytes(page) == cp437, "the loaded bytes are the file's")
    insert(page, 13, "é")
    want = cp437[:13] + b"\x82" + cp437[13:]
    expect(page_bytes(page) == want, "a typed é is the byte 0x82: %r" % page_bytes(page))
    insert(page, 2, "€")
    expect(page_bytes(page) == want, "€ is refused in a code page 437 document")
    expect("€" in page.message(), "the refusal is told: %r" % page.message())
    got = downloaded(page, folder, "cafe.txt")
    expect(got == want, "the download holds the bytes: %r" % got)
    page.js("var e=document.getElementById('encoding');e.value='utf-8';e.dispatchEvent(new Event('change'))")
    expect(page.js("return dotmenuPage.encoding()") == "cp437" and "UTF-8" in page.message(),
           "code page 437 bytes that are not UTF-8 stay code page 437: %r" % page.message())

    utf8 = "\n.aaaaa\r\nGrüße → menu\r\nbare line\n.yaaa\r\n.zzz\n".encode()
    page.load("grüße.txt", utf8)
    expect(page.js("return dotmenuPage.encoding()") == "utf-8", "a UTF-8 file is shown as UTF-8")
    # Typed through the keyboard at the end of the second line.
    page.js("var v=dotmenuPage.view();var l=v.state.doc.line(3);v.dispatch({selection:{anchor:l.to-1}});v.focus()")
    ActionChains(page.d).send_keys("ab").send_keys(Keys.ENTER).perform()
    time.sleep(0.1)
    cut = utf8.index(b"\r\nbare")
    want = utf8[:cut] + b"ab\r\n" + utf8[cut:]
    expect(page_bytes(page) == want, "typed keys and Enter in a CR LF document: %r" % page_bytes(page))
    expect(downloaded(page, folder, "grüße.txt") == want, "the download of the UTF-8 document")

    # The reader starts again at the block above the cursor; the outline jumps to a header.
    tour = open(os.path.join(EXAMPLES, "tour.txt"), "rb").read()
    page.load("tour.txt", tour)
    page.js("var v=dotmenuPage.view();v.dispatch({selection:{anchor:v.state.doc.line(30).from}})")
    before = page.shown()
    insert(page, page.js("return dotmenuPage.view().state.selection.main.head"), "x")
    page.settle(before)
    expect("Moving around" in page.rows(), "an edit in block atopa starts the reader there:\n" + page.rows())
    page.d.find_elements(By.CSS_SELECTOR, "#outline button")[1].click()
    time.sleep(0.05)
    line = page.js("var v=dotmenuPage.view();return v.state.doc.lineAt(v.state.selection.main.head).text")
    expect(line.startswith(".atopa"), "the outline's second line jumps to .atopa's header, not %r" % line)
    page.load("grüße.txt", want)

    page.d.find_element(By.ID, "share").click()
    WebDriverWait(page.d, 5).until(lambda d: "doc=" in d.current_url)
    link = page.d.current_url
    page.open(a.url("index.html"))
    page.open(link)
    expect(page_bytes(page) == want, "the shared link opens the same bytes")
    expect(page.js("return document.getElementById('doc-name').textContent") == "grüße.txt", "the shared link's name")
    # A name with a per cent sign, from the file picker and through a shared link.
    with open(os.path.join(folder, "50% off.txt"), "wb") as f:
        f.write(want)
    page.d.find_element(By.ID, "file").send_keys(os.path.join(folder, "50% off.txt"))
    WebDriverWait(page.d, 5).until(lambda d: d.execute_script(
        "return document.getElementById('doc-name').textContent") == "50% off.txt")
    expect(page.message() == "" and page_bytes(page) == want, "a file named 50%% off.txt opens: %r" % page.message())
    page.d.find_element(By.ID, "share").click()
    WebDriverWait(page.d, 5).until(lambda d: "doc=" in d.current_url and "50%25" in d.current_url)
    link = page.d.current_url
    page.open(a.url("index.html"))
    page.open(link)
    expect(page_bytes(page) == want and page.js("return document.getElementById('doc-name').textContent")
           == "50% off.txt", "the shared link keeps the name 50%% off.txt: %r" % page.message())
    shutil.rmtree(folder)
    log("edits, refusals, downloads and a shared link keep every byte")


def part_bad(a, page, log):
    """Bad input: each gets dotmenu's own screen or a clear message, and the page keeps working."""
    page.open(a.url("index.html"))
    page.load("big.txt", b"x" * 64000)
    expect("error: file too big" in page.rows() and page.status() == 2, "64,000 bytes: dotmenu's file too big")
    page.load("empty.txt", b"")
    expect("empty" in page.message(), "an empty file is told: %r" % page.message())
    page.js("var e=new Event('drop',{cancelable:true});Object.defineProperty(e,'dataTransfer',{value:"
            "{items:[{kind:'file',webkitGetAsEntry:function(){return {isDirectory:true,name:'notes'}}}],files:[]}});"
            "dispatchEvent(e)")
    WebDriverWait(page.d, 5).until(lambda d: "folder" in Page(d).message())
    page.load("tour.txt", open(os.path.join(EXAMPLES, "tour.txt"), "rb").read())
    expect("Welcome to the dotmenu tour" in page.rows(), "after the bad files the page still reads a document")
    # ?doc= from file:// and one that does not load over http.
    page.open(a.file_url("index.html") + "?doc=tour.txt")
    expect("web server" in page.message(), "?doc= from file:// is told: %r" % page.message())
    expect("Welcome to the dotmenu tour" in page.rows(), "?doc= from file:// shows the tour")
    server = Server(a.served)
    try:
        page.open(server.url + "index.html?doc=docs/missing.txt")
        WebDriverWait(page.d, 5).until(lambda d: "404" in Page(d).message())
        expect("Welcome to the dotmenu tour" in page.rows(), "a ?doc= that does not load leaves the tour")
        page.open(server.url + "index.html?doc=docs/broken.txt")
        WebDriverWait(page.d, 5).until(lambda d: "broken.txt" in d.execute_script(
            "return document.getElementById('doc-name').textContent"))
        WebDriverWait(page.d, 5).until(lambda d: d.execute_script("return !!document.querySelector('#verdict a')"))
        verdict = page.js("return document.getElementById('verdict').textContent")
        expect("error" in verdict and page.js("return !!document.querySelector('#verdict a')"),
               "broken.txt's errors are told with a link to the playground: %r" % verdict)
        link = page.js("return document.querySelector('#verdict a').href")
        page.open(link)
        expect(page_bytes(page) == open(os.path.join(EXAMPLES, "broken.txt"), "rb").read(),
               "the playground link opens the document")
    finally:
        server.close()
    log("too big, empty, a folder, ?doc= from file:// and one that does not load")


def type_keys(page, keys):
    for k in keys:
        before = page.shown()
        page.js("dotmenuPage.live.focus()")
        ActionChains(page.d).send_keys(k).perform()
        page.settle(before)


def fragment(page):
    return urllib.parse.urlparse(page.d.current_url).fragment


def part_links(a, page, log):
    """#ADDRESS opens that block as the start shows blocks, and follows the block read."""
    page.open(a.url("index.html"))
    type_keys(page, ["a"])
    by_key = page.rows()
    expect(fragment(page) == "atopa", "the address follows the block read: #%s" % fragment(page))
    page.open(a.url("index.html") + "#atopa")
    expect(page.rows() == by_key, "#atopa shows the block as its key does:\n" + walk_site.diff(page.rows(), by_key))
    type_keys(page, ["1"])
    expect(fragment(page) == "amov1", "after 1 the address is #amov1, not #%s" % fragment(page))
    type_keys(page, ["z"])
    expect(fragment(page) == "atopa", "after z the address is #atopa, not #%s" % fragment(page))
    before = page.shown()
    page.js("location.hash='amov1'")
    page.settle(before)
    expect("Practice room one" in page.rows(), "a new address opens its block")
    page.open(a.url("index.html") + "#NOT_an_address%20")
    expect("Welcome to the dotmenu tour" in page.rows(), "an address that is not one starts at the top")
    page.d.get_log("browser")
    page.open(a.url("index.html") + "#%zz")
    errors = [e["message"] for e in page.d.get_log("browser") if e["level"] == "SEVERE"]
    expect("Welcome to the dotmenu tour" in page.rows() and errors == [],
           "an address whose %%XX do not decode starts at the top, with no error: %s" % errors)
    log("deep links open their blocks and the address follows the block read")


def part_look(a, page, log):
    """At a phone's and a desktop's width: nothing but the terminal's box
    scrolls sideways, the fit control fits the 80 columns, the on-screen keys
    are at least 44 by 44 with names, the rows are in the page as text, and
    no request leaves the page's own files."""
    for page_name in ("index.html", "play.html"):
        for width in (360, 1280):
            page.d.set_window_size(width, 900)
            page.open(a.url(page_name))
            inner = page.js("return document.documentElement.clientWidth")
            body = page.js("return document.documentElement.scrollWidth")
            expect(body <= inner, "%s at %d: the page scrolls sideways (%d > %d)" % (page_name, width, body, inner))
            font = page.js("return dotmenuPage.live.term.options.fontSize")
            expect(font >= 14, "%s at %d: the terminal's font is readable (%s px)" % (page_name, width, font))
            keys = page.js("return Array.from(document.querySelectorAll('#keys button'), b => "
                           "[b.getAttribute('aria-label'), b.offsetWidth, b.offsetHeight])")
            expect(len(keys) == 8 and all(n and w >= 44 and h >= 44 for n, w, h in keys),
                   "%s at %d: the on-screen keys: %s" % (page_name, width, keys))
            rows = page.js("return document.querySelectorAll('.xterm-rows > div').length")
            reader = page.js("return document.querySelectorAll('.xterm-accessibility-tree > div').length")
            expect(rows == 25 and reader >= 25, "%s: %d rows in the DOM, %d for the screen reader" % (page_name, rows, reader))
            box = page.js("var b=document.getElementById('terminal');return [b.scrollWidth,b.clientWidth]")
            if width == 360:
                expect(box[0] > box[1], "%s at 360: the terminal's box scrolls sideways: %s" % (page_name, box))
                page.d.find_element(By.ID, "fit").click()
                time.sleep(0.2)
                box = page.js("var b=document.getElementById('terminal');return [b.scrollWidth,b.clientWidth]")
                expect(box[0] <= box[1] + 1, "%s at 360: fitted, the 80 columns fit: %s" % (page_name, box))
            foreign = page.js("return performance.getEntriesByType('resource').map(r => r.name)"
                              ".filter(n => !n.startsWith(location.origin) && !n.startsWith('file:') && !n.startsWith('data:'))")
            expect(foreign == [], "%s: requests to other hosts: %s" % (page_name, foreign))
    page.d.set_window_size(1280, 900)
    # The keys left to the web browser never reach dotmenu.
    page.open(a.url("index.html"))
    before = page.js("return dotmenuPage.live.writtenHex()")
    page.js("dotmenuPage.live.focus()")
    ActionChains(page.d).send_keys(Keys.TAB).perform()
    ActionChains(page.d).key_down(Keys.CONTROL).send_keys(Keys.HOME).key_up(Keys.CONTROL).perform()
    ActionChains(page.d).key_down(Keys.ALT).send_keys("a").key_up(Keys.ALT).perform()
    # Ctrl with Alt is AltGr only on a key that types a character.
    ActionChains(page.d).key_down(Keys.CONTROL).key_down(Keys.ALT).send_keys(Keys.ARROW_UP) \
        .key_up(Keys.ALT).key_up(Keys.CONTROL).perform()
    time.sleep(0.2)
    expect(page.js("return dotmenuPage.live.writtenHex()") == before,
           "Tab, Ctrl+Home, Alt+a and Ctrl+Alt+Up stay the web browser's")
    # The rule is the static site's, from console/web_keys through the module.
    rule = page.js("return dotmenuPage.live.rule") or {}
    keys = rule.get("keys", {})
    expect(rule.get("browser") == ["Tab", "F5", "F11", "F12"] and "F10" in keys and "F5" not in keys
           and rule.get("modifiers") == ["ctrlKey", "altKey", "metaKey"], "the live page's key rule: %s" % rule)
    # Every control reached by Tab shows where the focus is.
    for page_name in ("index.html", "play.html"):
        page.open(a.url(page_name))
        page.js("document.activeElement.blur()")
        unseen = set()
        for _ in range(12):
            ActionChains(page.d).send_keys(Keys.TAB).perform()
            unseen.add(page.js("var e=document.activeElement,s=getComputedStyle(e),l=e.closest('label');"
                               "var ring=function(x){var c=getComputedStyle(x);"
                               "return c.outlineStyle!='none'&&c.outlineWidth!='0px'&&c.opacity!='0'};"
                               "return ring(e)||(l&&ring(l))||e.classList.contains('cm-content')"
                               "||e.classList.contains('xterm-helper-textarea')?'':(e.id||e.tagName)"))
        unseen -= {"", "BODY"}
        expect(not unseen, "%s: no focus ring on %s" % (page_name, sorted(unseen)))
    log("phone and desktop widths, the on-screen keys, the rows as text, only local files")


def part_live(a, page, log):
    """dotmenu-html --live: one page and its assets, the document in it, deep links by address."""
    html = os.path.join(a.build, "dotmenu-html")
    out = tempfile.mkdtemp(prefix="dotmenu-live.")
    try:
        doc = os.path.join(EXAMPLES, "broken.txt")
        site = os.path.join(out, "site")
        p = subprocess.run([html, "--live", doc, site], stderr=subprocess.PIPE, env=dict(os.environ, DOTMENU_WEB_DIR=a.web))
        expect(p.returncode == 0, "dotmenu-html --live: %s" % p.stderr.decode())
        files = sorted(f for f in os.listdir(site) if not f.startswith("."))
        expect(files == ["dotmenu_core.js", "index.html", "licenses.txt", "reader.css", "reader.js"], "the live site's files: %s" % files)
        page.open("file://" + urllib.parse.quote(os.path.join(site, "index.html")))
        expect(page.js("return document.getElementById('doc-name').textContent") == "broken.txt", "the bundled document's name")
        want, _ = piped(a.build, "broken.txt", open(doc, "rb").read(), b"")
        expect(bytes.fromhex(page.js("return dotmenuPage.live.writtenHex()")) == want, "the bundled document's first screen")
        expect(not page.js("return document.getElementById('playground').offsetParent"), "no playground link on a live site")
        type_keys(page, ["a"])
        shown, address = page.rows(), fragment(page)
        expect(address not in ("", "aaaaa"), "the live site's address follows the block: #%s" % address)
        page.open("file://" + urllib.parse.quote(os.path.join(site, "index.html")) + "#" + address)
        expect(page.rows() == shown, "the live site's link #%s opens the block it names" % address)
        p = subprocess.run([html, "--live", doc, os.path.join(out, "none")], stderr=subprocess.PIPE,
                           env=dict(os.environ, DOTMENU_WEB_DIR=os.path.join(out, "missing")))
        expect(p.returncode == 2 and b"make web" in p.stderr, "--live without the web edition: %r" % p.stderr)
        expect(not os.path.exists(os.path.join(out, "none")), "a refused --live writes nothing")
    finally:
        shutil.rmtree(out)
    log("dotmenu-html --live writes one page and its assets")


READER = ["index.html", "reader.js", "reader.css", "dotmenu_core.js"]
PLAYGROUND = ["play.html", "play.js", "play.css", "dotmenu_core.js"]


def sizes(web, files):
    raw = sum(os.path.getsize(os.path.join(web, f)) for f in files)
    packed = sum(len(gzip.compress(open(os.path.join(web, f), "rb").read(), 9)) for f in files)
    return raw, packed


def part_sizes(a, page, log):
    """The reader's files within 1 MB and 300 KB gzipped, the playground's within 2.5 MB and 700 KB."""
    for what, files, raw_max, gz_max in (("reader", READER, 1000000, 300000),
                                         ("playground", PLAYGROUND, 2500000, 700000)):
        raw, packed = sizes(a.web, files)
        log("%s: %d bytes, %d gzipped" % (what, raw, packed))
        expect(raw <= raw_max and packed <= gz_max, "the %s is too big: %d, %d gzipped" % (what, raw, packed))


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100.0 * (len(v) - 1))))] if v else float("nan")


def part_measure(a, page, log):
    """The figures of BENCHMARKS.md, from the pages' own performance marks:
    the reader's first screen from a local server, each key's screen over a
    walk of the tour, a playground edit re-checked on a 63,999-byte document,
    and the sizes. Prints them; fails when one is over its budget."""
    server = Server(a.served)
    over = []
    try:
        firsts = []
        for _ in range(a.runs):
            page.open(server.url + "index.html")
            WebDriverWait(page.d, 10).until(lambda d: d.execute_script(
                "return performance.getEntriesByName('dotmenu-first-screen').length > 0"))
            firsts.append(page.js("return performance.getEntriesByName('dotmenu-first-screen')[0].startTime"))
        log("first screen: median %.1f ms, p95 %.1f ms, max %.1f ms over %d loads (budget 150 ms)" % (
            percentile(firsts, 50), percentile(firsts, 95), max(firsts), len(firsts)))
        if percentile(firsts, 50) > 150:
            over.append("first screen")
        rng = random.Random(a.seed)
        page.open(server.url + "index.html")
        keys = 0
        times = []
        key_times = "return performance.getEntriesByName('dotmenu-key').map(m => m.duration)"
        while keys < a.keys:
            code = rng.choice([ord(c) for c in "abcdefz\?"] + [0x0D, 0x1E, 0x71])
            before = page.shown()
            page.js("dotmenuPage.live.focus()")
            ActionChains(page.d).send_keys(walk_site.key_for(code)[1][1]).perform()
            page.settle(before)
            keys += 1
            if page.status() is not None and page.status() >= 0:
                times += page.js(key_times)
                page.open(server.url + "index.html")
        times += page.js(key_times)
        log("key to screen: median %.2f ms, p95 %.2f ms, max %.2f ms over %d keys (budget: p95 5 ms)" % (
            percentile(times, 50), percentile(times, 95), max(times), len(times)))
        if percentile(times, 95) > 5:
            over.append("key to screen")
        page.open(server.url + "play.html")
        maker = os.path.join(a.build, "bench", "make_document")
        for kind in ("menu", "blocks", "faulty"):
            if kind == "faulty":
                # Blocks that no key reaches, with no up line, thousands of reports.
                doc = b"\n.aaaaa\n.yaaa\n.zzz" + b"".join(
                    b"\n.aaaa%c\ntext\n.yaa%c\n" % (97 + i % 26, 97 + i % 26) for i in range(3000))
                doc = doc[:63999]
            else:
                with tempfile.TemporaryDirectory() as d:
                    path = os.path.join(d, "big.txt")
                    subprocess.run([maker, path, "63999", kind], check=True)
                    doc = open(path, "rb").read()
            page.load("big.txt", doc)
            reports = page.js("return dotmenuPage.marks()")
            page.js("performance.clearMeasures('dotmenu-recheck');performance.clearMeasures('dotmenu-recheck-frame')")
            for i in range(a.edits):
                insert(page, (i * 997) % 60000, "x")
                WebDriverWait(page.d, 10, poll_frequency=0.005).until(lambda d: d.execute_script(
                    "return performance.getEntriesByName('dotmenu-recheck').length") > i)
            time.sleep(0.1)
            times = page.js("return performance.getEntriesByName('dotmenu-recheck').map(m => m.duration)")
            frames = page.js("return performance.getEntriesByName('dotmenu-recheck-frame').map(m => m.duration)")
            log("edit re-checked, %s document of %d bytes with %d reports: median %.1f ms, p95 %.1f ms over %d edits"
                " (budget 50 ms); to the next frame: median %.1f ms, p95 %.1f ms" % (
                    kind, len(doc), reports, percentile(times, 50), percentile(times, 95), len(times),
                    percentile(frames, 50), percentile(frames, 95)))
            if percentile(times, 95) > 50:
                over.append("edit re-check (%s)" % kind)
    finally:
        server.close()
    part_sizes(a, page, log)
    if over:
        raise Failure("over budget: " + ", ".join(over))


PARTS = {"measure": part_measure, "bytes": part_bytes, "screens": part_screens, "reports": part_reports, "edit": part_edit,
         "bad": part_bad, "links": part_links, "look": part_look, "live": part_live, "sizes": part_sizes}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--walker", help="dotmenu_pty_walk (default: BUILD/tests/pty/dotmenu_pty_walk)")
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--keys", type=int, default=40)
    ap.add_argument("--seed", type=int, default=28)
    ap.add_argument("--edits", type=int, default=20)
    ap.add_argument("part", choices=sorted(PARTS))
    a = ap.parse_args()
    a.web = os.path.abspath(a.web)
    a.build = os.path.abspath(a.build)
    a.walker = os.path.abspath(a.walker or os.path.join(a.build, "tests", "pty", "dotmenu_pty_walk"))
    a.file_url = lambda name: "file://" + urllib.parse.quote(os.path.join(a.web, name))
    a.url = a.file_url
    tmp = tempfile.mkdtemp(prefix="dotmenu-web-test.")
    # What the local server serves: the pages, and the example documents under docs/.
    a.served = os.path.join(tmp, "served")
    os.makedirs(a.served)
    for f in os.listdir(a.web):
        if f.endswith((".html", ".js", ".css", ".txt")):
            os.symlink(os.path.join(a.web, f), os.path.join(a.served, f))
    os.symlink(EXAMPLES, os.path.join(a.served, "docs"))
    driver = None
    try:
        if a.part != "sizes":
            driver = walk_site.start_chromium(tmp)
        started = time.time()
        PARTS[a.part](a, Page(driver) if driver else None, lambda s: print("web %s: %s" % (a.part, s)))
        print("web %s: passed in %.1f s" % (a.part, time.time() - started))
        return 0
    except Failure as e:
        print("web %s: FAILED: %s" % (a.part, e))
        return 1
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
