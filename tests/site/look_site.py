#!/usr/bin/python3
"""Publishes a document with dotmenu-html and reads its pages in headless
Chromium as readers do: at widths from a phone's to a desktop's, with the
browser's minimum font size at 16, 20 and 24 px, in forced colours, printed,
by keyboard alone, and over a local HTTP server; axe-core checks the start, a
child, a help, a continue, a contents and an end page for accessibility.

  look_site.py --html BIN --doc FILE --axe AXE_JS [--lang TAG] [--shots DIR]

--shots keeps a screenshot of every page looked at, as PNG, in DIR.
"""
import argparse
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walk_site  # noqa: E402
from walk_site import Failure, read_site, url_of, wait_for_page  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

WIDTHS = (320, 390, 768, 1280, 1920)
# Browser zoom at 200% lays a page out at half the window's width: 1280
# and 1920 px windows zoomed so.
ZOOMED = {640: 1280, 960: 1920}
MIN_FONTS = (0, 16, 20, 24)  # 0: the browser's own setting
PHONE = 390


def start_chromium(tmp, min_font):
    options = webdriver.ChromeOptions()
    options.binary_location = walk_site.CHROMIUM
    for arg in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--hide-scrollbars",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + os.path.join(tmp, "profile-%d" % min_font), "--window-size=1280,900"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if min_font:
        options.add_experimental_option("prefs", {"webkit": {"webprefs": {"minimum_font_size": min_font}}})
    return webdriver.Chrome(service=Service(walk_site.CHROMEDRIVER), options=options)


def set_width(driver, width, height=None):
    mobile = width <= PHONE
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height or (800 if mobile else 1000),
        "deviceScaleFactor": 2 if width in ZOOMED else 1, "mobile": mobile})


def sample_pages(pages):
    """The pages every look takes: the start, a child, a help, a continue,
    the contents, the end, and an error page and the 404 page where there are."""
    def first(test):
        return next((n for n in sorted(pages) if test(n, pages[n])), None)
    chosen = {
        "start": "index.html",
        "child": first(lambda n, p: n.endswith("_prompt.html") and walk_site.is_key_wait(p)),
        "help": first(lambda n, p: n.endswith("_help.html")),
        "continue": first(lambda n, p: n.endswith("_more.html")),
        "contents": walk_site.CONTENTS,
        "end": walk_site.END,
        "error": first(lambda n, p: walk_site.is_error_page(p)),
        "not found": "404.html",
    }
    return {k: v for k, v in chosen.items() if v}


# What a page measures of itself: its sideways scroll, its headings and
# language, the screen's layout and whether any of its text is cut.
MEASURE = """
var d=document.documentElement,s=document.getElementById('screen'),r=null,cut=false,box;
if(s){box=s.getBoundingClientRect();var g=document.createRange();g.selectNodeContents(s);r=g.getBoundingClientRect();
  cut=getComputedStyle(s).overflowY=='hidden'&&s.scrollHeight>s.clientHeight+1;}
return {scroll:d.scrollWidth,view:d.clientWidth,h1:document.querySelectorAll('h1').length,lang:d.lang,
  wrap:s?getComputedStyle(s).whiteSpace:null,size:s?parseFloat(getComputedStyle(s).fontSize):0,
  boxScroll:s?s.scrollWidth:0,boxView:s?s.clientWidth:0,cut:cut,
  textBottom:r?r.bottom:0,boxBottom:s?box.bottom+s.scrollHeight-s.clientHeight:0,
  links:Array.from(document.querySelectorAll('nav a,#settings button')).map(function(a){var b=a.getBoundingClientRect();
    return [b.width,b.height,a.textContent]})}
"""


def load(driver, site, name):
    driver.get(url_of(site, name))
    wait_for_page(driver, name)
    driver.execute_script("return document.fonts && document.fonts.ready")


def check_fit(driver, site, pages, lang, min_font, shots, log):
    """At every width nothing but the screen's own box scrolls sideways (and
    that only in the 80-column layout), nothing of the screen is cut, each
    page has one heading and the document's language, and at a phone's width
    every link and button is 44 by 44."""
    for width in WIDTHS + (() if min_font else tuple(ZOOMED)):
        set_width(driver, width)
        layouts = set()
        for what, name in sample_pages(pages).items():
            load(driver, site, name)
            m = driver.execute_script(MEASURE)
            where = "%s (%s) at %d px, minimum font %s" % (name, what, width, min_font or "unset")
            if m["scroll"] > m["view"]:
                raise Failure("%s scrolls sideways: %d wide in a view of %d" % (where, m["scroll"], m["view"]))
            if m["h1"] != 1 or m["lang"] != lang:
                raise Failure("%s: %d headings, lang %r" % (where, m["h1"], m["lang"]))
            if m["wrap"]:
                layouts.add("%s %.1f px" % ("wrapped" if m["wrap"] == "pre-wrap" else "80 columns", m["size"]))
                if m["cut"] or m["textBottom"] > m["boxBottom"] + 1:
                    raise Failure("%s: the screen's last rows are cut" % where)
                if m["wrap"] == "pre-wrap" and (m["boxScroll"] > m["boxView"] + 1 or m["size"] < 14):
                    raise Failure("%s: wrapped rows at %.1f px scroll sideways in their box" % (where, m["size"]))
                if width < walk_site.WRAP_BELOW and m["wrap"] != "pre-wrap":
                    raise Failure("%s: the rows are not wrapped on a phone" % where)
            for w, h, words in m["links"]:
                if width <= PHONE and (w < 44 or h < 44):
                    raise Failure("%s: %r is %.0f by %.0f" % (where, words, w, h))
            if shots and width in (320, 1280):
                driver.save_screenshot(os.path.join(shots, "%s-%d-font%d.png" % (what.replace(" ", "_"), width, min_font)))
        zoom = " (%d px at 200%%)" % ZOOMED[width] if width in ZOOMED else ""
        log("minimum font %s, %d px%s: %s, nothing cut, no sideways scroll"
            % (min_font or "unset", width, zoom, ", ".join(sorted(layouts))))


def run_axe(driver, axe_js, site, pages, where, log):
    """No violation of impact serious or critical on the sample pages, an
    error page and the 404 page among them."""
    counts = []
    for what, name in sample_pages(pages).items():
        load(driver, site, name)
        driver.execute_script(axe_js)
        result = driver.execute_async_script(
            "var done=arguments[arguments.length-1];"
            "axe.run(document,{resultTypes:['violations']}).then(function(r){done(r.violations.map("
            "function(v){return [v.id,v.impact,v.nodes.length,v.help]}))},function(e){done([['error','critical',0,String(e)]])})")
        bad = [v for v in result if v[1] in ("serious", "critical")]
        if bad:
            raise Failure("axe on %s (%s) %s: %r" % (name, what, where, bad))
        counts.append("%s %d" % (what, len(result)))
    log("axe %s: no serious or critical violation (minor or moderate: %s)" % (where, ", ".join(counts)))


def button(driver, prefix):
    return next(b for b in driver.find_elements(By.CSS_SELECTOR, "#settings button") if b.text.startswith(prefix))


def check_layout_switch(driver, site, pages, log):
    """On a phone the rows wrap; the layout button shows the 80 columns in
    the screen's own box, says so, and the choice holds on the next page."""
    set_width(driver, 320)
    child = sample_pages(pages)["child"]
    load(driver, site, "index.html")
    driver.execute_script("localStorage.clear()")
    load(driver, site, "index.html")
    if button(driver, "Layout").text != "Layout: wrapped rows":
        raise Failure("at 320 px the layout button reads %r" % button(driver, "Layout").text)
    button(driver, "Layout").click()
    load(driver, site, child)
    m = driver.execute_script(MEASURE)
    if m["wrap"] != "pre" or button(driver, "Layout").text != "Layout: 80 columns" or m["scroll"] > m["view"]:
        raise Failure("after the switch %s shows %s, %r" % (child, m["wrap"], button(driver, "Layout").text))
    button(driver, "Layout").click()
    load(driver, site, "index.html")
    if driver.execute_script(MEASURE)["wrap"] != "pre-wrap":
        raise Failure("the switch back to wrapped rows did not hold")
    driver.execute_script("localStorage.clear()")
    log("layout: wrapped rows on a phone, 80 columns at a click, kept from page to page")


def focused(driver):
    return driver.execute_script("var a=document.activeElement;return a?a.textContent:''")


def press(driver, *keys):
    chain = ActionChains(driver)
    for k in keys:
        chain.send_keys(k)
    chain.perform()
    time.sleep(0.15)


def check_keyboard(driver, site, pages, log):
    """Tab and Shift+Tab move the focus through the choices first, then the
    commands and the contents; they, F5 and F12 never turn a continue page
    or a help screen; a key turns it; with one-key browsing off a letter does
    nothing; Enter follows the focused link."""
    set_width(driver, 1280)
    load(driver, site, "index.html")
    driver.execute_script("localStorage.clear()")
    index = pages["index.html"]
    load(driver, site, "index.html")
    press(driver, Keys.TAB)
    first = index.order[0]
    if walk_site.page_name(driver) != "index.html" or focused(driver) != first:
        raise Failure("Tab on the start focuses %r, not the first choice %r" % (focused(driver), first))
    seen = [focused(driver)]
    for _ in range(len(index.order) + 2):
        press(driver, Keys.TAB)
        seen.append(focused(driver))
    if "Contents" not in seen or walk_site.page_name(driver) != "index.html":
        raise Failure("Tab does not reach the contents: %r" % seen)
    press(driver, Keys.SHIFT + Keys.TAB)
    if walk_site.page_name(driver) != "index.html":
        raise Failure("Shift+Tab left the start")
    for what in ("continue", "help"):
        name = sample_pages(pages).get(what)
        if not name:
            continue
        load(driver, site, name)
        for key in (Keys.TAB, Keys.SHIFT + Keys.TAB, Keys.F12, Keys.F11, Keys.F5):
            press(driver, key)
            if walk_site.page_name(driver) != name:
                raise Failure("a key the web browser keeps turned the %s page %s" % (what, name))
        target = dict(pages[name].links).get(0x0D)
        load(driver, site, name)
        press(driver, "q")
        wait_for_page(driver, target)
    load(driver, site, "index.html")
    button(driver, "One-key").click()
    if button(driver, "One-key").text != "One-key browsing: off":
        raise Failure("the keys button reads %r" % button(driver, "One-key").text)
    key = next(c for c, _ in index.links if walk_site.typeable(c) and c not in walk_site.COMMANDS)
    walk_site.type_into_page(driver, key)
    time.sleep(0.15)
    if walk_site.page_name(driver) != "index.html":
        raise Failure("with one-key browsing off, key %02x still led away" % key)
    button(driver, "One-key").click()
    driver.execute_script("localStorage.clear()")
    link = driver.find_element(By.CSS_SELECTOR, "nav a[data-key='%02x']" % key)
    target = link.get_attribute("href").rsplit("/", 1)[1]
    driver.execute_script("arguments[0].focus()", link)
    press(driver, Keys.ENTER)
    wait_for_page(driver, target)
    log("keyboard: Tab reaches the choices first and the contents; Tab, Shift+Tab, F5, F11, F12 stay the "
        "browser's; one-key browsing switches off")


STYLE_OF = ("var e=document.querySelector(arguments[0]),c=getComputedStyle(e);"
            "return [c.color,c.backgroundColor,c.display,c.outlineStyle,c.outlineWidth]")


def check_forced_colours_and_print(driver, site, pages, log):
    set_width(driver, 1280)
    load(driver, site, "index.html")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [{"name": "forced-colors", "value": "active"}]})
    try:
        load(driver, site, "index.html")
        screen = driver.execute_script(STYLE_OF, "#screen")
        body = driver.execute_script(STYLE_OF, "body")
        link = driver.find_element(By.CSS_SELECTOR, "nav a")
        driver.execute_script("arguments[0].focus()", link)
        press(driver, Keys.SHIFT)  # focus by keyboard: the focus ring shows
        ActionChains(driver).send_keys(Keys.TAB).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        ring = driver.execute_script("var c=getComputedStyle(document.activeElement);return [c.outlineStyle,c.outlineWidth,c.color]")
        if screen[0] == body[1] or ring[0] == "none" or ring[1] == "0px":
            raise Failure("in forced colours the screen is %s on %s, the focus ring %r" % (screen[0], body[1], ring))
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        load(driver, site, "index.html")
        screen = driver.execute_script(STYLE_OF, "#screen")
        body = driver.execute_script(STYLE_OF, "body")
        nav = driver.execute_script(STYLE_OF, "nav")
        settings = driver.execute_script(STYLE_OF, "#settings")
        if screen[0] != "rgb(0, 0, 0)" or body[1] != "rgb(255, 255, 255)" or nav[2] != "none" or settings[2] != "none":
            raise Failure("printed, the screen is %s on %s, the buttons %s and %s" % (screen[0], body[1], nav[2], settings[2]))
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    log("forced colours: screen %s, focus ring %s %s; printed: black on white, no buttons" % (screen[0], ring[0], ring[1]))


class Recorder(http.server.SimpleHTTPRequestHandler):
    asked = []

    def log_message(self, *args):
        Recorder.asked.append((self.path, args[2] if len(args) > 2 else ""))


def check_served(driver, site, pages, log):
    """Over HTTP a page asks for nothing but the site's own files (no icon),
    every address page leads to its block, and the 404 page links back."""
    handler = functools.partial(Recorder, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        Recorder.asked.clear()
        for name in list(sample_pages(pages).values()):
            driver.get(base + name)
            WebDriverWaitComplete(driver)
        addresses = [h for h in pages[walk_site.CONTENTS].hrefs if h.startswith("block_")]
        for href in addresses[:5]:
            driver.get(base + href)
            target = re.search(r'url=([a-z0-9_.]+)"', open(os.path.join(site, href), encoding="utf-8").read()).group(1)
            wait_for_page(driver, target)
        time.sleep(0.2)
        files = set(os.listdir(site))
        # 304: a file the browser holds already, asked for again.
        strays = [(p, code) for p, code in Recorder.asked
                  if p.lstrip("/").split("?")[0] not in files or code not in ("200", "304")]
        if strays:
            raise Failure("over HTTP the pages asked for %r" % strays)
        not_found = pages["404.html"]
        if "index.html" not in not_found.hrefs or walk_site.CONTENTS not in not_found.hrefs:
            raise Failure("404.html does not link the start and the contents")
    finally:
        server.shutdown()
        server.server_close()
    log("over HTTP: %d requests, all for files of the site, no icon asked for; %d addresses lead to their blocks"
        % (len(Recorder.asked), min(5, len(addresses))))


def WebDriverWaitComplete(driver):
    for _ in range(200):
        if driver.execute_script("return document.readyState") == "complete":
            return
        time.sleep(0.01)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--html", required=True)
    ap.add_argument("--doc", required=True)
    ap.add_argument("--axe", required=True)
    ap.add_argument("--lang", default="en")
    ap.add_argument("--shots")
    a = ap.parse_args()
    for tool in (walk_site.CHROMIUM, walk_site.CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            sys.exit("look_site: %s is missing (Debian: chromium, chromium-driver)" % tool)
    if not os.path.exists(a.axe):
        sys.exit("look_site: %s is missing: run make check, or npm ci in tests/site" % a.axe)
    with open(a.axe, encoding="utf-8") as f:
        axe_js = f.read()
    log = lambda text: print("look_site: " + text, flush=True)
    tmp = tempfile.mkdtemp(prefix="dotmenu-look-")
    driver = None
    try:
        site = os.path.join(tmp, "site")
        words = [a.html, "--lang", a.lang, a.doc, site]
        run = subprocess.run(words, capture_output=True)
        if run.returncode != 0:
            raise Failure("dotmenu-html ended with %d: %s" % (run.returncode, run.stderr.decode(errors="replace")))
        pages = read_site(site)
        if a.shots:
            os.makedirs(a.shots, exist_ok=True)
        for min_font in MIN_FONTS:
            driver = start_chromium(tmp, min_font)
            check_fit(driver, site, pages, a.lang, min_font, a.shots, log)
            for width in WIDTHS if not min_font else (320, 1280):
                set_width(driver, width)
                run_axe(driver, axe_js, site, pages, "at %d px, minimum font %s" % (width, min_font or "unset"), log)
            if not min_font:
                check_layout_switch(driver, site, pages, log)
                check_keyboard(driver, site, pages, log)
                check_forced_colours_and_print(driver, site, pages, log)
                check_served(driver, site, pages, log)
            driver.quit()
            driver = None
    except Failure as f:
        print("look_site: FAILED: %s" % f, file=sys.stderr)
        return 1
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
