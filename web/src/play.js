// The playground, play.html: a document's bytes in an editor beside the
// live reader. Every change is checked by dotmenu-check's own routines (the
// reports marked in the editor and listed as dotmenu-check writes them, the
// outline of --tree beside it) and the reader starts again on the new text
// at the block whose header is nearest above the cursor.
import "@xterm/xterm/css/xterm.css";
import "./pages.css";
import { EditorState, Transaction } from "@codemirror/state";
import { EditorView, keymap, lineNumbers, highlightSpecialChars, drawSelection } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { forEachDiagnostic, lintGutter, setDiagnostics } from "@codemirror/lint";
import { loadCore, check, blockAbove, sizeInWords } from "./core.js";
import { LiveTerminal, screenKeys } from "./live.js";
import { TOUR, fromPath, fromFragment, shareFragment, takeDocuments } from "./documents.js";
import { UTF8, CP437, detectEncoding, textOf, missingCharacter, bytesOf, byteOffset, columnOffset } from "./bytes_text.js";

const $ = (id) => document.getElementById(id);
let M = null;
let live = null;
let view = null;
let name = "new.txt";
let encoding = UTF8;
let bytes = new Uint8Array(0);
let pending = 0;

function say(message) {
  $("message").textContent = message;
  $("message").hidden = message === "";
}

// A character the document's encoding has no byte for is refused, with a message.
const refuseMissing = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged) return tr;
  let missing = null;
  tr.changes.iterChanges((fa, ta, fb, tb, inserted) => {
    missing = missing || missingCharacter(inserted.toString(), encoding);
  });
  if (missing === null) return tr;
  say("“" + missing + "” is not in " + (encoding === CP437 ? "code page 437" : "UTF-8") +
    ", this document's encoding: it was not typed.");
  return [];
});

// Enter types the line end of the line it breaks: CR LF in a line that ends
// with a carriage return, else a line feed, so a document keeps its own.
const enterTypesLineEnd = keymap.of([{
  key: "Enter",
  run: (v) => {
    const line = v.state.doc.lineAt(v.state.selection.main.head);
    const end = line.text.endsWith("\r") ? "\r\n" : "\n";
    v.dispatch(v.state.replaceSelection(end), { scrollIntoView: true, userEvent: "input" });
    return true;
  },
}]);

// A carriage return at a line's end is how the document ends that line: a
// faint mark, not the warning that other control bytes get.
function specialCharacter(code, description, placeholder) {
  const span = document.createElement("span");
  if (code === 13) {
    span.textContent = "↵";
    span.className = "cm-carriage-return";
  } else {
    span.textContent = placeholder;
    span.className = "cm-specialChar";
  }
  span.title = description;
  span.setAttribute("aria-label", description);
  return span;
}

function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      // Only a line feed ends a line, as for dotmenu; a carriage return stays a character of its line.
      EditorState.lineSeparator.of("\n"),
      lineNumbers(), highlightSpecialChars({ render: specialCharacter }), drawSelection(), history(), lintGutter(),
      enterTypesLineEnd, keymap.of([...defaultKeymap, ...historyKeymap]), refuseMissing,
      EditorView.contentAttributes.of({ "aria-label": "the document's text" }),
      EditorView.theme({
        "&": { color: "#e8e8e8", backgroundColor: "#1b1b1b" },
        ".cm-content": { caretColor: "#fff", fontFamily: "\"DejaVu Sans Mono\", monospace" },
        ".cm-cursor": { borderLeftColor: "#fff" },
        ".cm-gutters": { backgroundColor: "#222", color: "#aaa", borderRight: "1px solid #444" },
        "&.cm-focused .cm-selectionBackground, .cm-selectionBackground": { backgroundColor: "#3a4a6a" },
      }, { dark: true }),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) changed(u.transactions.some((t) => t.annotation(Transaction.userEvent)));
      }),
    ],
  });
}

function showEncoding() {
  $("encoding").value = encoding;
  $("doc-name").textContent = name;
  $("doc-size").textContent = sizeInWords(bytes.length);
}

/** Puts a whole document into the editor. */
function load(doc, chosenEncoding, keepMessage) {
  if (!keepMessage) say("");
  name = doc.name;
  bytes = doc.bytes;
  encoding = chosenEncoding || detectEncoding(bytes);
  let text = textOf(bytes, encoding);
  if (text === null) {
    encoding = CP437;
    text = textOf(bytes, encoding);
  }
  view.setState(editorState(text));
  showEncoding();
  if (bytes.length === 0) say(name + " is empty: type a document, or open one.");
  recheck(performance.now());
}

// Coalesces the changes of one task into one check and one start of the reader.
function changed() {
  const since = performance.now();
  if (pending) return;
  pending = 1;
  queueMicrotask(() => {
    pending = 0;
    recheck(since);
  });
}

function recheck(since) {
  const text = view.state.doc.toString();
  bytes = bytesOf(text, encoding);
  showEncoding();
  const found = check(M, name, bytes);
  $("reports").textContent = found.text === "" ? "dotmenu-check finds nothing to report." : found.text;
  const marks = found.reports.map((r) => diagnostic(r));
  if (!marked(view.state, marks)) view.dispatch(setDiagnostics(view.state, marks));
  showOutline(found.tree);
  const cursor = byteOffset(text, view.state.selection.main.head, encoding);
  live.start(M, name, bytes, "", blockAbove(M, bytes, cursor));
  performance.measure("dotmenu-recheck", { start: since, end: performance.now() });
  requestAnimationFrame(() => performance.measure("dotmenu-recheck-frame", { start: since, end: performance.now() }));
}

// Whether the editor already shows exactly `marks`: its own marks move with
// each edit, and placing thousands again costs more than the check itself.
function marked(state, marks) {
  const key = (d, from, to) => from + " " + to + " " + d.severity + " " + d.message;
  const shown = [];
  forEachDiagnostic(state, (d, from, to) => shown.push(key(d, from, to)));
  if (shown.length !== marks.length) return false;
  const wanted = marks.map((d) => key(d, d.from, d.to));
  shown.sort();
  wanted.sort();
  return shown.every((k, i) => k === wanted[i]);
}

function diagnostic(r) {
  const doc = view.state.doc;
  const line = doc.line(Math.min(Math.max(r.line, 1), doc.lines));
  const from = line.from + columnOffset(line.text, r.column, encoding);
  return { from, to: Math.max(from, line.to), severity: r.severity === "note" ? "info" : r.severity, message: r.text };
}

function showOutline(tree) {
  const list = $("outline");
  list.textContent = "";
  for (const entry of tree) {
    const item = document.createElement("li");
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = entry.text;
    if (entry.line > 0) {
      b.addEventListener("click", () => {
        const line = view.state.doc.line(Math.min(entry.line, view.state.doc.lines));
        view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
        view.focus();
        recheck(performance.now());
      });
    } else {
      b.disabled = true;
    }
    item.append(b);
    list.append(item);
  }
}

function download() {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

async function share() {
  const fragment = await shareFragment({ name, bytes }, encoding);
  window.history.replaceState(null, "", location.pathname + "#" + fragment);
  const link = location.href;
  try {
    await navigator.clipboard.writeText(link);
    say("The link to this document is in the address bar and on the clipboard; it holds the whole document and is never sent to a server.");
  } catch (e) {
    say("The link to this document is in the address bar; it holds the whole document and is never sent to a server.");
  }
}

function chooseEncoding(chosen) {
  const text = textOf(bytes, chosen);
  if (text === null) {
    $("encoding").value = encoding;
    say("These bytes are not well-formed UTF-8: the document stays code page 437.");
    return;
  }
  encoding = chosen;
  const selection = view.state.selection.main.head;
  view.setState(editorState(text));
  view.dispatch({ selection: { anchor: Math.min(selection, text.length) } });
  say("");
  recheck(performance.now());
}

async function open(getting, chosenEncoding) {
  try {
    const doc = await getting;
    load(doc, chosenEncoding);
    return true;
  } catch (e) {
    say(e.message);
    return false;
  }
}

async function main() {
  live = new LiveTerminal({
    box: $("terminal"), status: $("status"),
    onEnd: (what) => {
      if (what === "again") recheck(performance.now());
    },
  });
  screenKeys($("keys"), live);
  view = new EditorView({ parent: $("editor") });
  takeDocuments($("file"), open);
  $("new").addEventListener("click", () => load({ name: "new.txt", bytes: new Uint8Array(0) }, UTF8));
  $("tour").addEventListener("click", () => load(TOUR));
  $("download").addEventListener("click", download);
  $("share").addEventListener("click", share);
  $("encoding").addEventListener("change", (e) => chooseEncoding(e.target.value));
  $("fit").addEventListener("change", (e) => live.fit(e.target.checked));
  M = await loadCore();
  let first = null;
  try {
    const shared = await fromFragment(location.hash);
    const path = new URLSearchParams(location.search).get("doc");
    first = shared ? open(Promise.resolve(shared), shared.encoding === CP437 || shared.encoding === UTF8 ? shared.encoding : undefined)
      : path ? open(fromPath(path)) : null;
  } catch (e) {
    say(e.message);
  }
  if (!(first && (await first))) load(TOUR, undefined, true);
  window.dotmenuPage = {
    live, ready: true,
    open: (n, b) => load({ name: n, bytes: b }),
    bytes: () => bytes, view: () => view, encoding: () => encoding, marks: () => {
      let n = 0;
      forEachDiagnostic(view.state, () => n++);
      return n;
    },
  };
}

main().catch((e) => say("The playground cannot start: " + e.message));
