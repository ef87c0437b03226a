// dotmenu running live on an xterm.js terminal of 80 by 25: the keys the
// terminal sends go to the browser's key decoder as bytes, the bytes the
// browser writes go to the terminal as they are, and the end shows its
// status in words with a way to start again.
import { Terminal } from "@xterm/xterm";
import { Run, keyRule, statusInWords } from "./core.js";

const utf8 = new TextEncoder();

// Whether a key event stays the web browser's, after the static site's
// rule (`rule`, from console/web_keys through the module): Tab and
// Shift+Tab move the focus, F5 reloads, F11 and F12 are the window's and the
// developer's, and a key with Ctrl, Alt or Meta is a shortcut (Ctrl with Alt
// together on a key of one character is AltGr, which types it). Every other
// key is the terminal's, which sends what a terminal sends for it. Before
// the module has given the rule there is no run to type into: every key is
// the browser's.
export function keyStaysWithBrowser(e, rule) {
  if (!rule) return true;
  if (rule.browser.includes(e.key)) return true;
  const altGr = e.ctrlKey && e.altKey && !e.metaKey && Array.from(e.key).length === 1;
  return !altGr && rule.modifiers.some((m) => e[m]);
}

// What the on-screen keys type: what a terminal sends for them.
export const SCREEN_KEYS = [
  ["Esc", "Escape", "\x1b"],
  ["←", "Left arrow", "\x1b[D"],
  ["↑", "Up arrow", "\x1b[A"],
  ["↓", "Down arrow", "\x1b[B"],
  ["→", "Right arrow", "\x1b[C"],
  ["Enter", "Enter", "\r"],
  ["\\", "Backslash (help)", "\\"],
  ["?", "Question mark (show the code)", "?"],
];

export class LiveTerminal {
  // `box` holds the terminal; `status` is where the end is told;
  // `onAddress` is told the address of each block read.
  constructor({ box, status, onAddress, onEnd }) {
    this.box = box;
    this.statusBox = status;
    this.onAddress = onAddress || (() => {});
    this.onEnd = onEnd || (() => {});
    this.term = new Terminal({
      cols: 80, rows: 25, scrollback: 0, screenReaderMode: true, convertEol: false,
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
      fontSize: 15, cursorBlink: false, allowProposedApi: false,
      theme: { background: "#000000", foreground: "#c0c0c0" },
    });
    this.term.open(box);
    this.term.attachCustomKeyEventHandler((e) => {
      if (keyStaysWithBrowser(e, this.rule)) return false;
      if (e.type === "keydown") this.keyTime = e.timeStamp;
      return true;
    });
    this.term.onData((data) => this.type(utf8.encode(data), this.keyTime));
    this.written = [];  // every chunk of bytes written since the start, for the tests
    this.shown = 0;  // screens the terminal has taken, for the tests
    this.run = null;
  }

  /** Starts `dotmenu NAME OPTION` over `bytes` afresh, at the block of `address` when there is one. */
  start(M, name, bytes, option = "", address = "") {
    if (this.run) this.run.free();
    if (!this.rule) this.rule = keyRule(M);
    clearTimeout(this.timer);
    this.term.reset();
    this.term.options.disableStdin = false;
    this.written = [];
    this.statusBox.textContent = "";
    this.run = new Run(M, name, bytes, option, address);
    this.first = true;
    this.show(performance.now());
  }

  /** Types key bytes, as the terminal's keyboard does. */
  type(bytes, since) {
    if (!this.run || this.run.status() >= 0) return;
    this.run.type(bytes);
    this.show(since !== undefined && performance.now() - since < 1000 ? since : performance.now());
  }

  /** The end of the key input, as the end of a pipe (for the tests). */
  endInput() {
    if (!this.run || this.run.status() >= 0) return;
    this.run.endInput();
    this.show(performance.now());
  }

  // Writes what the browser wrote; marks the time from the key (or from the
  // navigation, for the first screen) to when the terminal has taken it.
  show(since) {
    const bytes = this.run.output();
    const first = this.first;
    this.first = false;
    this.written.push(bytes);
    this.term.write(bytes, () => {
      this.shown++;
      if (first) {
        performance.mark("dotmenu-first-screen");
      } else {
        performance.measure("dotmenu-key", { start: since, end: performance.now() });
      }
    });
    clearTimeout(this.timer);
    const ms = this.run.pendingMs();
    if (ms >= 0) {
      this.timer = setTimeout(() => {
        this.run.tick();
        this.show(performance.now());
      }, ms);
    }
    const status = this.run.status();
    if (status >= 0) {
      this.term.options.disableStdin = true;
      this.ended(status);
    } else if (this.run.wait() !== 4) {
      this.onAddress(this.run.address());
    }
  }

  ended(status) {
    this.statusBox.textContent = statusInWords(status) + " ";
    const again = document.createElement("button");
    again.type = "button";
    again.textContent = "Start again";
    again.addEventListener("click", () => this.onEnd("again"));
    this.statusBox.append(again);
    this.onEnd("ended", status);
  }

  /** Whether a sequence still waits for its time to run out. */
  pending() { return !!this.run && this.run.status() < 0 && this.run.pendingMs() >= 0; }

  /** The 25 rows as the terminal shows them, blanks at their ends left out. */
  rows() {
    return this.bufferRows().join("\n");
  }

  /** The rows as the DOM renderer shows them, for assistive technology and the tests. */
  domRows() {
    return Array.from(this.box.querySelectorAll(".xterm-rows > div"), (r) => r.textContent.replace(/\s+$/, ""));
  }

  bufferRows() {
    const b = this.term.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; y++) {
      const line = b.getLine(b.viewportY + y);
      rows.push(line ? line.translateToString(true).replace(/ +$/, "") : "");
    }
    return rows;
  }

  /** Every byte written since the start, as hex (for the tests). */
  writtenHex() {
    let hex = "";
    for (const chunk of this.written) for (const b of chunk) hex += (b < 16 ? "0" : "") + b.toString(16);
    return hex;
  }

  focus() { this.term.focus(); }

  /** Scales the font so that the 80 columns fit the box's width, or back to the readable size. */
  fit(on) {
    this.term.options.fontSize = 15;
    if (!on) return;
    const screen = this.box.querySelector(".xterm-screen");
    const style = getComputedStyle(this.box);
    const room = this.box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    // Cells are whole pixels wide, so a first guess may be a little over: measure again.
    for (let i = 0; i < 3 && screen && screen.offsetWidth > room; i++) {
      const size = this.term.options.fontSize;
      const scaled = Math.floor(((size * room) / screen.offsetWidth) * 10) / 10;
      this.term.options.fontSize = Math.max(4, Math.min(scaled, size - 0.2));
    }
  }
}

/** A row of buttons that type what a phone's keyboard lacks into `live`. */
export function screenKeys(row, live) {
  for (const [label, name, bytes] of SCREEN_KEYS) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "key";
    b.textContent = label;
    b.setAttribute("aria-label", name);
    b.addEventListener("click", (e) => {
      live.type(utf8.encode(bytes), e.timeStamp);
      live.focus();
    });
    row.append(b);
  }
}
