#!/usr/bin/python3
"""Publishes a document with dotmenu-html and walks the site in headless
Chromium, link by link: each link's key is typed into its page, and the
screen the page then shows is compared with the rows that dotmenu shows on a
pseudo-terminal after the same keys. Every link must lead to a file of the
site; a key that ends dotmenu must lead to the end page (status 0) or to a
page of the error's screen (status 2); a key that has no link must leave the
page as it is and say so in its status line. Choice rows must be links to
where their keys lead, and contents.html must list the blocks reached.

  walk_site.py --html BIN --walker BIN --doc FILE [--option WORD] [--look]

--look also checks the look of the pages: a dark screen, light text, and at
widths from a phone's to a desktop's all 80 columns in view with no sideways
scroll, and key links of at least 44 by 44 CSS pixels with names in words.
"""
import argparse
import collections
import os
import re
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
    0x1B: (b"\x1b", (None, Keys.ESCAPE)),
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


# Keys a page leaves to the web browser, though dotmenu reads them: Tab
# moves the focus, F5 reloads, and keys held with Ctrl are the browser's.
BROWSER_KEYS = {0x09, 0xD6, 0xCC, 0xCD, 0xD0, 0xD1}


def followable(code):
    """A key whose link the walk can follow: by typing it, or by a click."""
    return typeable(code) or code in BROWSER_KEYS


def typeable(code):
    if code in BROWSER_KEYS:
        return False
    return code in NAMED or 0x20 <= code < 0x7F or 0x80 <= code <= 0xFF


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
        self.links = []  # (code, href) of the key links
        self.names = {}  # code -> the key link's words
        self.hrefs = []  # every href of the page
        self.row_links = []  # (row, column, words, href) of the links inside the screen
        self.shown_row_links = 0  # row links that assistive technology reaches
        self.order = []  # the words of the navigation's links, in order
        self.any_key = False
        self.top = False
        self.status = False
        self.title = ""
        self.entries = []  # (code, title) of each item of the contents
        self._item = None
        self._in = None
        self._key = None
        self._row_link = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and "href" in a:
            self.hrefs.append(a["href"])
        if tag == "pre" and a.get("id") == "screen":
            self._in, self.screen = "screen", ""
        elif tag == "title":
            self._in = "title"
        elif tag == "li":
            self._item = ["", ""]
        elif tag == "code" and self._item is not None:
            self._in = "code"
        elif tag == "nav" and a.get("id") == "keys":
            self.any_key = "data-any" in a
            self.top = "data-top" in a
        elif tag == "p" and a.get("id") == "status" and a.get("role") == "status":
            self.status = True
        elif tag == "a" and "data-key" in a:
            code = int(a["data-key"], 16)
            self.links.append((code, a["href"]))
            self._key, self.names[code] = code, ""
        elif tag == "a" and self._in == "screen":
            if a.get("aria-hidden") != "true" or a.get("tabindex") != "-1":
                self.shown_row_links += 1
            self._row_link = (self.screen.count("\n") - 1, len(self.screen), a["href"])

    def handle_endtag(self, tag):
        if tag in ("pre", "title", "code"):
            self._in = None
        if tag == "li" and self._item is not None:
            self.entries.append((self._item[0], self._item[1].strip()))
            self._item = None
        if tag == "a":
            if self._key is not None:
                self.order.append(self.names[self._key])
            self._key = None
            if self._row_link:
                row, start, href = self._row_link
                column = start - (self.screen.rfind("\n", 0, start) + 1)
                self.row_links.append((row, column, self.screen[start:], href))
                self._row_link = None

    def handle_data(self, data):
        if self._in == "screen":
            self.screen += data
        elif self._in == "title":
            self.title += data
        elif self._in == "code":
            self._item[0] += data
        elif self._item is not None:
            self._item[1] += data
        if self._key is not None:
            self.names[self._key] += data


def read_site(site):
    pages = {}
    for name in sorted(os.listdir(site)):
        if not name.endswith(".html"):
            continue
        p = PageParser()
        with open(os.path.join(site, name), encoding="utf-8") as f:
            p.feed(f.read())
        pages[name] = p
    return pages


def target_of(href):
    if "%" in href:
        raise Failure("a link's address needs URL escaping: %r" % href)
    return href


class Failure(Exception):
    pass


END = "end.html"
CONTENTS = "contents.html"
ESCAPE = 0x1B


def is_key_wait(p):
    return p.screen is not None and bool(p.links)


def is_error_page(p):
    return p.screen is not None and not p.links


def check_links(site, pages):
    """Every link leads to a file of the site, every key wait has its screen."""
    for must in ("index.html", END, CONTENTS):
        if must not in pages:
            raise Failure("the site has no " + must)
    files = set(os.listdir(site))
    for name, p in pages.items():
        if not p.hrefs:
            raise Failure("%s has no link" % name)
        for href in p.hrefs:
            if "/" in href or target_of(href) not in files:
                raise Failure("%s: a link leads to %r, not a file of the site" % (name, href))
        if p.screen is None:
            continue
        rows = p.screen[1:].split("\n") if p.screen.startswith("\n") else None
        if rows is None or len(rows) != 25:
            raise Failure("%s: #screen is not a line feed and 25 rows" % name)
        if any(r != r.rstrip(" ") for r in rows):
            raise Failure("%s: a row ends in a blank" % name)
        if is_error_page(p):
            if "index.html" not in p.hrefs:
                raise Failure("%s: an error page without a link to the start" % name)
            continue
        if not p.status:
            raise Failure("%s: no status line" % name)
        if (ESCAPE, END) not in p.links:
            raise Failure("%s: Escape does not lead to the end page" % name)
        if p.names.get(ESCAPE) != "End (Escape)":
            raise Failure("%s: Escape's link is named %r" % (name, p.names.get(ESCAPE)))
        if p.any_key and sorted(c for c, _ in p.links) not in ([ESCAPE], [0x0D, ESCAPE]):
            raise Failure("%s: a continue prompt or help screen has other links than Enter and Escape" % name)
        check_rows_as_links(name, p, rows)


# The commands of a prompt, by key, in the order the navigation lists them.
COMMANDS = [0x7A, 0x5C, 0x3F, 0x1B, 0x2E]


def glyph_of(code):
    if 0x20 < code < 0x7F:
        return chr(code)
    if 0x80 <= code < 0xFF:
        return CP437_HIGH[code - 0x80]
    return None


def check_rows_as_links(name, p, rows):
    """A row whose first non-blank character is a linked key and a blank is a
    link where the key leads, and so is each further column of such a row;
    the row links are kept from assistive technology, the navigation names
    each choice by its column's words, choices first in the order of the
    rows, then the commands, then the contents."""
    if p.shown_row_links:
        raise Failure("%s: %d row links are reached by assistive technology beside their buttons"
                      % (name, p.shown_row_links))
    by_char = {glyph_of(c): (c, href) for c, href in p.links if glyph_of(c) and not p.any_key}
    for i, row in enumerate(rows):
        text = row.lstrip(" \t")
        if len(text) > 1 and text[0] in by_char and text[1] in " \t":
            at = len(row) - len(text)
            if not any(r == i and col == at for r, col, _, _ in p.row_links):
                raise Failure("%s: row %d offers %r but is no link" % (name, i, text[0]))
    commands = [] if p.any_key else COMMANDS[:]
    if p.any_key:
        commands = [0x0D, 0x1B]
    elif "_again" in name or name.endswith("again.html"):
        commands.remove(0x3F)  # after ?, ? selects
    choices = []
    for r, col, words, href in p.row_links:
        code, want = by_char.get(words[0], (None, None))
        if want != href or len(words) < 2 or words[1] not in " \t" or words != words.rstrip():
            raise Failure("%s: the row link %r leads to %s" % (name, words, href))
        if code not in commands and code not in [c for c, _ in choices]:
            choices.append((code, words))
    for code, words in choices:
        if p.names[code] != words:
            raise Failure("%s: the link of key %02x is named %r, not its column %r" % (name, code, p.names[code], words))
    for code, words in p.names.items():
        if not words.strip():
            raise Failure("%s: the link of key %02x has no name" % (name, code))
    linked = [c for c, _ in p.links]
    if [c for c in linked if c in commands] != [c for c in commands if c in linked]:
        raise Failure("%s: the commands stand in the order %r" % (name, linked))
    if linked[:len(choices)] != [c for c, _ in choices]:
        raise Failure("%s: the choices do not come first in the order of the rows: %r" % (name, p.order))
    if not p.any_key and "Escape" in p.names.get(0x1B, "") and p.names[0x1B] != "End (Escape)":
        raise Failure("%s: Escape is named %r" % (name, p.names[0x1B]))


REFRESH = re.compile(r'<meta http-equiv="refresh" content="0; url=([a-z0-9_.]+)">')


def check_contents(site, doc_bytes, pages, start_code_line):
    """contents.html lists each block that keys reach once, in document
    order, linked to its address page, which leads on to one of its pages."""
    listed = []
    for href in pages[CONTENTS].hrefs[:-1]:  # the last link goes back to the start
        if not re.fullmatch(r"block_([a-z0-9]|_[0-9a-f]{2}){5}\.html", href):
            raise Failure("contents: %s is no block's address" % href)
        with open(os.path.join(site, href), encoding="utf-8") as f:
            m = REFRESH.search(f.read())
        if not m or m.group(1) not in pages:
            raise Failure("contents: %s leads to no page of the site" % href)
        if code_of(m.group(1), pages) != address_code(href[len("block_"):-len(".html")]):
            raise Failure("contents: %s leads to %s, another block's page" % (href, m.group(1)))
        listed.append(m.group(1))
    codes = [code_of(t, pages) for t in listed]
    reached = {code_of(n, pages) for n, p in pages.items() if is_key_wait(p)}
    if set(codes) != reached or len(codes) != len(reached):
        raise Failure("contents lists %d blocks, keys reach %d" % (len(codes), len(reached)))
    positions = [doc_bytes.find(b"\n." + c) for c in codes]
    if positions != sorted(positions):
        raise Failure("contents is not in document order: %r" % codes)
    # Each entry is titled by a line of its block that its first page shows,
    # and its page is a first page with the code line as the start has it.
    for target, (code, title) in zip(listed, pages[CONTENTS].entries):
        text = " ".join(pages[target].screen.split())
        if code.isascii() and code.encode() != code_of(target, pages):
            raise Failure("contents: %s is listed with the code %r" % (target, code))
        if title and " ".join(title.split()) not in text:
            raise Failure("contents: %s is titled %r, which its first page does not show" % (target, title))
        if target == "index.html":
            continue
        other = "_c%d_" % (1 - start_code_line)
        if other in target and target.replace(other, "_c%d_" % start_code_line) in pages:
            raise Failure("contents: %s has the code line the other way than the start" % target)


def address_code(address):
    """The code bytes of a block's address."""
    out, i = b"", 0
    while i < len(address):
        if address[i] == "_":
            out += bytes([int(address[i + 1:i + 3], 16)])
            i += 3
        else:
            out += address[i].encode()
            i += 1
    return out


PAGE_NAME = re.compile(r"((?:[a-z0-9]|_[0-9a-f]{2}){5})_((?:[a-z0-9]|_[0-9a-f]{2}))_p\d+_c[01]_[a-z]+\.html")


def code_of(name, pages):
    """The code bytes of a key wait's page, from its file name."""
    if name == "index.html":
        return b"aaaaa"
    if name not in pages or not is_key_wait(pages[name]):
        return None
    m = PAGE_NAME.fullmatch(name)
    if not m:
        raise Failure("%s is not named as a page of a key wait" % name)
    return address_code(m.group(1))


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

    def ended(self):
        """How dotmenu ended: "exited N", "killed by signal N" or "running"."""
        return self.ask("ended")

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
        if seen[0] != name or state != "complete":
            return None
        return text if text is not None else True  # a page without a screen: the end page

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
    # Keys a web page cannot be given (Ctrl with a letter) are checked as links
    # alone; so are all but a few of the keys that lead from one page to the
    # same end, since a broken block sends every key to its error.
    ends = collections.Counter()
    done = set()
    for (name, code), target in sorted(edges.items()):
        ending = target == END or is_error_page(pages[target])
        if not followable(code) or (ending and ends[(name, target)] >= 3):
            done.add((name, code))
        elif ending:
            ends[(name, target)] += 1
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
                if nxt not in seen and followable(code):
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
        typed = ANY_KEY if pages[at].any_key and code != ESCAPE else code
        if typed in BROWSER_KEYS:
            # The key is the web browser's: its link is followed by a click.
            driver.find_element(By.CSS_SELECTOR, 'nav a[data-key="%02x"]' % typed).click()
        else:
            type_into_page(driver, typed)
        web = wait_for_page(driver, target)
        walker.type(key_for(typed)[0])
        what = "after key %02x on %s" % (typed, at)
        if target == END:
            ended = walker.ended()
            if ended != "exited 0":
                raise Failure("%s leads to the end page, but dotmenu has %s" % (what, ended))
        else:
            check(target, web, what)
            if is_error_page(pages[target]):
                ended = walker.ended()
                if ended != "exited 2":
                    raise Failure("%s leads to an error page, but dotmenu has %s" % (what, ended))
        done.add((at, code))
        return target

    at = begin()
    while len(done) < len(edges):
        goal, keys = route(at)
        if goal is None and at != index:
            at = begin()
            continue
        if goal is None:
            raise Failure("%d links are reached only through keys a web page cannot be given"
                          % (len(edges) - len(done)))
        for code in keys:
            at = step(at, code)
            steps += 1
        code = next(c for c, _ in pages[at].links if (at, c) not in done)
        at = step(at, code)
        steps += 1
    log("walked %d links of %d pages in %d keys" % (len(edges), len(pages), steps))



STATUS = "return document.getElementById('status').textContent"
STATUS_END_LINK = "var a=document.querySelector('#status a');return a?a.getAttribute('href'):null"


def check_dead_keys(driver, site, pages):
    """A key with no link on a prompt leaves the page as it is and says so in
    the status line; where dotmenu would end, the line links the end page."""
    seen_top = seen_inner = False
    for name, p in pages.items():
        if p.any_key or not is_key_wait(p) or (seen_top if p.top else seen_inner):
            continue
        linked = {c for c, _ in p.links}
        dead = next((c for c in [0x20] + list(range(0x61, 0x7B)) + [0x30, 0x2E] if c not in linked), None)
        if dead is None:
            continue
        driver.get(url_of(site, name))
        wait_for_page(driver, name)
        type_into_page(driver, dead)
        time.sleep(0.2)
        if page_name(driver) != name:
            raise Failure("%s: a key without a link led to %s" % (name, page_name(driver)))
        if screen_of(driver) != p.screen[1:]:
            raise Failure("%s: a key without a link changed the screen" % name)
        status = driver.execute_script(STATUS)
        if "selects nothing" not in status or ("Space" if dead == 0x20 else chr(dead)) not in status:
            raise Failure("%s: after key %02x the status line reads %r" % (name, dead, status))
        end_link = driver.execute_script(STATUS_END_LINK)
        if p.top and (end_link != END or "end" not in status):
            raise Failure("%s: at the top the status line %r does not lead to the end page" % (name, status))
        if not p.top and end_link is not None:
            raise Failure("%s: below the top the status line %r links the end page" % (name, status))
        seen_top, seen_inner = seen_top or p.top, seen_inner or not p.top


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


# What a page measures of itself: the width it scrolls to, its view, the
# screen's type size, how wide its 80 columns are, and each key link's box.
MEASURE = """
var s=document.getElementById('screen'),p=document.createElement('span'),w,r;
p.textContent='M'.repeat(80);p.style.position='absolute';s.appendChild(p);w=p.getBoundingClientRect();p.remove();
r=s.getBoundingClientRect();
return {scroll:document.documentElement.scrollWidth,view:document.documentElement.clientWidth,
  size:parseFloat(getComputedStyle(s).fontSize),left:r.left,right:r.left+w.width,width:w.width,
  wrap:getComputedStyle(s).whiteSpace,
  links:Array.from(document.querySelectorAll('nav a')).map(function(a){var b=a.getBoundingClientRect();
    return [a.getAttribute('data-key'),b.width,b.height,a.textContent]})}
"""

WIDTHS = (320, 390, 768, 1280, 1920)
PHONE = 390
# Below this width the 80 columns would be smaller than 12 px: the rows wrap.
WRAP_BELOW = 600


def check_widths(driver, site, pages, log):
    """At every width nothing scrolls sideways; from 600 px the 80 columns
    are in view, the type the largest that fits up to 18 px; below it the
    rows wrap at 14 px or more; and at a phone's width every link of the
    navigation is at least 44 by 44."""
    names = ["index.html"] + [n for n in sorted(pages) if n != "index.html"][:40]
    try:
        for width in WIDTHS:
            mobile = width <= PHONE
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 800 if mobile else 1000, "deviceScaleFactor": 3 if mobile else 1,
                "mobile": mobile})
            sizes = set()
            for name in names:
                driver.get(url_of(site, name))
                wait_for_page(driver, name) if pages[name].screen is not None else time.sleep(0.05)
                m = driver.execute_script(MEASURE) if pages[name].screen is not None else None
                if m is None:
                    m = driver.execute_script("return {scroll:document.documentElement.scrollWidth,"
                                              "view:document.documentElement.clientWidth,links:[]}")
                if m["scroll"] > m["view"]:
                    raise Failure("%s at %d px scrolls sideways: %d wide in a view of %d"
                                  % (name, width, m["scroll"], m["view"]))
                if "size" in m and width < WRAP_BELOW:
                    if m["wrap"] != "pre-wrap" or m["size"] < 14:
                        raise Failure("%s at %d px: the rows are %s at %.2f px, not wrapped at 14 px or more"
                                      % (name, width, m["wrap"], m["size"]))
                    sizes.add(round(m["size"], 2))
                elif "size" in m:
                    if m["left"] < 0 or m["right"] > m["view"] + 0.5:
                        raise Failure("%s at %d px: the 80 columns lie at %.1f to %.1f, the view is %d"
                                      % (name, width, m["left"], m["right"], m["view"]))
                    largest = min(18.0, m["size"] * (m["view"] - 16) / m["width"])
                    if m["size"] < 0.97 * largest or m["size"] > 18.0:
                        raise Failure("%s at %d px: type of %.2f px, where %.2f px fits"
                                      % (name, width, m["size"], largest))
                    sizes.add(round(m["size"], 2))
                for key, w, h, words in m["links"]:
                    if width <= PHONE and (w < 44 or h < 44):
                        raise Failure("%s at %d px: the link %r is %.0f by %.0f" % (name, width, words, w, h))
                    if not words.strip():
                        raise Failure("%s: a link without a name" % name)
            log("at %d px: type of %s px, no sideways scroll, %s" % (width, sorted(sizes),
                "rows wrapped" if width < WRAP_BELOW else "80 columns in view"))
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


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
        check_links(site, pages)
        with open(doc, "rb") as f:
            check_contents(site, f.read(), pages, int(bool(a.option) and a.option[0] == "c"))
        driver = start_chromium(tmp)
        walker = Walker(a.walker, tmp, words)
        if a.look:
            check_look(driver, site, log)
            check_widths(driver, site, pages, log)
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
