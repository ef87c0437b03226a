#!/usr/bin/python3
"""Publishes a document with dotmenu-html and walks the site in headless
Chromium, link by link: each link's key is typed into its page, and the
screen the page then shows is compared with the rows that dotmenu shows on a
pseudo-terminal after the same keys. Every link must lead to a page of the
site, and keys that have no link must do nothing.

  walk_site.py --html BIN --walker BIN --doc FILE [--option WORD] [--look]

--look also checks the look of the first page: a dark screen, light text,
and the 80 by 25 grid kept whole in a narrow window.
"""
import argparse
import collections
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib
from html.parser import HTMLParser

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as e:
    sys.exit("walk_site: selenium is missing (Debian: python3-selenium): %s" % e)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The code page 437 glyphs of the bytes 0x80 to 0xFF: a typed glyph is that byte's key.
CP437_HIGH = ("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
              "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0")
assert len(CP437_HIGH) == 128

# Keys whose code is not a character of their own: what a terminal sends for
# them, and what WebDriver types for them (modifier, key).
NAMED = {
    0x08: (b"\x7f", (None, Keys.BACKSPACE)),
    0x09: (b"\t", (None, Keys.TAB)),
    0x0D: (b"\r", (None, Keys.ENTER)),
    0x1C: (b"\x1b[C", (None, Keys.ARROW_RIGHT)),
    0x1D: (b"\x1b[D", (None, Keys.ARROW_LEFT)),
    0x1E: (b"\x1b[A", (None, Keys.ARROW_UP)),
    0x1F: (b"\x1b[B", (None, Keys.ARROW_DOWN)),
    0xC8: (b"\x1b[H", (None, Keys.HOME)),
    0xC9: (b"\x1b[F", (None, Keys.END)),
    0xCA: (b"\x1b[5~", (None, Keys.PAGE_UP)),
    0xCB: (b"\x1b[6~", (None, Keys.PAGE_DOWN)),
    0xCC: (b"\x1b[1;5H", (Keys.CONTROL, Keys.HOME)),
    0xCD: (b"\x1b[1;5F", (Keys.CONTROL, Keys.END)),
    0xCE: (b"\x1b[2~", (None, Keys.INSERT)),
    0xCF: (b"\x1b[3~", (None, Keys.DELETE)),
    0xD0: (b"\x1b[1;5C", (Keys.CONTROL, Keys.ARROW_RIGHT)),
    0xD1: (b"\x1b[1;5D", (Keys.CONTROL, Keys.ARROW_LEFT)),
}
F_KEYS = [b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS", b"\x1b[15~", b"\x1b[17~",
          b"\x1b[18~", b"\x1b[19~", b"\x1b[20~", b"\x1b[21~"]
for n, seq in enumerate(F_KEYS):
    NAMED[0xD2 + n] = (seq, (None, getattr(Keys, "F%d" % (n + 1))))

# The key typed on a continue prompt or the help screen, where any key but
# Escape goes on: not the Enter of the link, to show that any key does.
ANY_KEY = 0x71  # "q"


def key_for(code):
    """(bytes for the terminal, (modifier, keys) for WebDriver) of a key code."""
    if code in NAMED:
        return NAMED[code]
    if 0x20 <= code < 0x7F:
        return bytes([code]), (None, chr(code))
    if code >= 0x80:
        glyph = CP437_HIGH[code - 0x80]
        return glyph.encode(), (None, glyph)
    raise ValueError("no key types the code %02x" % code)


class PageParser(HTMLParser):
    """The screen text, the links and the title of one page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.screen = None
        self.links = []  # (code, href)
        self.any_key = False
        self.title = ""
        self._in = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "pre" and a.get("id") == "screen":
            self._in, self.screen = "screen", ""
        elif tag == "title":
            self._in = "title"
        elif tag == "nav":
            self.any_key = "data-any" in a
        elif tag == "a" and "data-key" in a:
            self.links.append((int(a["data-key"], 16), a["href"]))

    def handle_endtag(self, tag):
        if tag in ("pre", "title"):
            self._in = None

    def handle_data(self, data):
        if self._in == "screen":
            self.screen += data
        elif self._in == "title":
            self.title += data


def read_site(site):
    pages = {}
    for name in sorted(os.listdir(site)):
        p = PageParser()
        with open(os.path.join(site, name), encoding="utf-8") as f:
            p.feed(f.read())
        pages[name] = p
    return pages


def target_of(href):
    return urllib.parse.unquote(href)


class Failure(Exception):
    pass


def check_links(pages):
    """Every link leads to a page of the site, every page has its screen."""
    if "index.html" not in pages:
        raise Failure("the site has no index.html")
    for name, p in pages.items():
        if p.screen is None:
            raise Failure("%s has no #screen" % name)
        rows = p.screen[1:].split("\n") if p.screen.startswith("\n") else None
        if rows is None or len(rows) != 25:
            raise Failure("%s: #screen is not a line feed and 25 rows" % name)
        if any(r != r.rstrip(" ") for r in rows):
            raise Failure("%s: a row ends in a blank" % name)
        for code, href in p.links:
            if "/" in href or target_of(href) not in pages:
                raise Failure("%s: link %02x leads to %r, not a page of the site" % (name, code, href))
        if p.any_key and [c for c, _ in p.links] not in ([], [0x0D]):
            raise Failure("%s: a continue prompt or help screen has other links than Enter" % name)


def start_chromium(tmp):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + os.path.join(tmp, "profile"), "--window-size=1280,900"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


class Walker:
    """dotmenu on a pseudo-terminal, through dotmenu_pty_walk."""

    def __init__(self, program, cwd, words):
        self.proc = subprocess.Popen([program, cwd] + words, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().rstrip("\n")

    def start(self):
        answer = self.ask("start")
        if answer != "ok":
            raise Failure("dotmenu on a pseudo-terminal: " + answer)

    def type(self, data):
        self.ask("type " + data.hex())

    def expect(self, text):
        """None when the terminal comes to show `text`, else what it shows."""
        answer = self.ask("expect " + text.encode().hex())
        if answer == "ok":
            return None
        return bytes.fromhex(answer.split(" ", 1)[1]).decode(errors="replace")

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def url_of(site, name):
    return "file://" + urllib.parse.quote(os.path.join(site, name))


def screen_of(driver):
    return driver.execute_script("return document.getElementById('screen').textContent")


def page_name(driver):
    return urllib.parse.unquote(os.path.basename(urllib.parse.urlparse(driver.current_url).path))


def type_into_page(driver, code):
    modifier, key = key_for(code)[1]
    chain = ActionChains(driver)
    if modifier:
        chain.key_down(modifier).send_keys(key).key_up(modifier)
    else:
        chain.send_keys(key)
    chain.perform()


PAGE_NOW = ("var s=document.getElementById('screen');"
            "return [location.pathname, document.readyState, s ? s.textContent : null]")


def wait_for_page(driver, name):
    """The text of #screen once the browser shows the page `name`."""
    seen = []

    def arrived(d):
        path, state, text = d.execute_script(PAGE_NOW)
        seen[:] = [urllib.parse.unquote(os.path.basename(path))]
        return text if seen[0] == name and state == "complete" else None

    try:
        return WebDriverWait(driver, 10, poll_frequency=0.005).until(arrived)
    except Exception:
        raise Failure("the key did not lead to %s; the browser is at %s" % (name, seen))


def diff(want, got):
    w, g = want.split("\n"), got.split("\n")
    lines = []
    for i in range(max(len(w), len(g))):
        a = w[i] if i < len(w) else "<none>"
        b = g[i] if i < len(g) else "<none>"
        mark = "  " if a == b else "!="
        lines.append("%s %2d web |%s|\n      pty |%s|" % (mark, i, a, b) if a != b else "   %2d     |%s|" % (i, a))
    return "\n".join(lines)


def walk(driver, walker, site, pages, log):
    """Types every link's key into its page and into dotmenu, comparing the screens."""
    index = "index.html"
    edges = {(name, code): target_of(href) for name, p in pages.items() for code, href in p.links}
    done = set()
    steps = 0

    def route(start):
        # The keys of the shortest way from `start` to a page with a link not walked yet.
        seen, queue = {start: []}, collections.deque([start])
        while queue:
            at = queue.popleft()
            if any((at, c) not in done for c, _ in pages[at].links):
                return at, seen[at]
            for code, href in pages[at].links:
                nxt = target_of(href)
                if nxt not in seen:
                    seen[nxt] = seen[at] + [code]
                    queue.append(nxt)
        return None, None

    def begin():
        driver.get(url_of(site, index))
        web = wait_for_page(driver, index)
        walker.start()
        check(index, web, "the first screen")
        return index

    def check(name, web, what):
        want = pages[name].screen[1:]  # the line feed after <pre> is not part of the text
        if web != want:
            raise Failure("%s: the browser shows other text than the file holds" % name)
        got = walker.expect(web)
        if got is not None:
            raise Failure("%s, %s: the page and dotmenu differ:\n%s" % (name, what, diff(web, got)))

    def step(at, code):
        target = edges[(at, code)]
        typed = ANY_KEY if pages[at].any_key else code
        type_into_page(driver, typed)
        web = wait_for_page(driver, target)
        walker.type(key_for(typed)[0])
        check(target, web, "after key %02x on %s" % (typed, at))
        done.add((at, code))
        return target

    at = begin()
    while len(done) < len(edges):
        goal, keys = route(at)
        if goal is None:
            at = begin()
            continue
        for code in keys:
            at = step(at, code)
            steps += 1
        code = next(c for c, _ in pages[at].links if (at, c) not in done)
        at = step(at, code)
        steps += 1
    log("walked %d links of %d pages in %d keys" % (len(edges), len(pages), steps))


def check_dead_keys(driver, site, pages):
    """Escape, and a key with no link on a prompt, leave the page as it is."""
    for name, p in pages.items():
        if p.any_key:
            continue
        linked = {c for c, _ in p.links}
        dead = next((c for c in list(range(0x61, 0x7B)) + [0x30, 0x2E] if c not in linked), None)
        driver.get(url_of(site, name))
        wait_for_page(driver, name)
        for code in [dead]:
            type_into_page(driver, code)
        ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        time.sleep(0.2)
        if page_name(driver) != name:
            raise Failure("%s: a key without a link led to %s" % (name, page_name(driver)))
        break
    for name, p in pages.items():
        if p.any_key:
            driver.get(url_of(site, name))
            wait_for_page(driver, name)
            ActionChains(driver).send_keys(Keys.ESCAPE).perform()
            time.sleep(0.2)
            if page_name(driver) != name:
                raise Failure("%s: Escape on a continue prompt led to %s" % (name, page_name(driver)))
            break


def png_pixels(data):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise Failure("the screenshot is a PNG of a kind this test does not read")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def linear(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


LINEAR = [linear(v) for v in range(256)]


def luminance(r, g, b):
    return 0.2126 * LINEAR[r] + 0.7152 * LINEAR[g] + 0.0722 * LINEAR[b]


def check_look(driver, site, log):
    driver.get(url_of(site, "index.html"))
    wait_for_page(driver, "index.html")
    width, height, bpp, rows = png_pixels(driver.get_screenshot_as_png())
    total, bright = 0.0, 0
    for line in rows:
        for i in range(0, len(line), bpp):
            lum = luminance(line[i], line[i + 1], line[i + 2])
            total += lum
            bright += lum > 0.3
    mean = total / (width * height)
    colour = driver.execute_script("return getComputedStyle(document.getElementById('screen')).color")
    r, g, b = [int(v) for v in colour[colour.index("(") + 1:colour.index(")")].split(",")[:3]]
    box = driver.find_element(By.ID, "screen").rect
    ratio = box["width"] / box["height"]
    log("mean luminance %.3f, text %s (luminance %.2f), %d light pixels, grid %.0f x %.0f (%.2f)"
        % (mean, colour, luminance(r, g, b), bright, box["width"], box["height"], ratio))
    if mean >= 0.15:
        raise Failure("the screen is not dark: mean luminance %.3f" % mean)
    if luminance(r, g, b) < 0.3 or bright == 0:
        raise Failure("the text is not light: %s" % colour)
    if not 2.0 <= ratio <= 3.4:
        raise Failure("the grid is %.2f times as wide as high" % ratio)
    # A narrow window scrolls the grid; it never rewraps it.
    driver.set_window_size(420, 700)
    time.sleep(0.2)
    narrow = driver.find_element(By.ID, "screen").rect
    if (narrow["width"], narrow["height"]) != (box["width"], box["height"]):
        raise Failure("in a narrow window the grid is %r, not %r" % (narrow, box))
    driver.set_window_size(1280, 900)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--html", required=True)
    ap.add_argument("--walker", required=True)
    ap.add_argument("--doc", required=True)
    ap.add_argument("--option")
    ap.add_argument("--look", action="store_true")
    a = ap.parse_args()
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            sys.exit("walk_site: %s is missing (Debian: chromium, chromium-driver)" % tool)
    log = lambda text: print("walk_site: " + text, flush=True)
    tmp = tempfile.mkdtemp(prefix="dotmenu-walk-")
    driver = walker = None
    try:
        doc = os.path.join(tmp, "menu.txt")
        shutil.copyfile(a.doc, doc)
        site = os.path.join(tmp, "site")
        words = ["menu.txt"] + ([a.option] if a.option else [])
        run = subprocess.run([a.html, doc, site] + ([a.option] if a.option else []), capture_output=True)
        if run.returncode != 0:
            raise Failure("dotmenu-html ended with %d: %s" % (run.returncode, run.stderr.decode(errors="replace")))
        pages = read_site(site)
        check_links(pages)
        driver = start_chromium(tmp)
        walker = Walker(a.walker, tmp, words)
        if a.look:
            check_look(driver, site, log)
        walk(driver, walker, site, pages, log)
        check_dead_keys(driver, site, pages)
    except Failure as f:
        print("walk_site: FAILED: %s" % f, file=sys.stderr)
        return 1
    finally:
        if walker:
            walker.close()
        if driver:
            driver.quit()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
