// The reader, index.html: one document read live with dotmenu's own
// routines. It states the document's name and size and what dotmenu-check
// thinks of it, and keeps the address of the block read in the fragment.
import "@xterm/xterm/css/xterm.css";
import "./pages.css";
import { loadCore, check, sizeInWords } from "./core.js";
import { LiveTerminal, screenKeys } from "./live.js";
import { TOUR, bundled, fromPath, shareFragment, takeDocuments } from "./documents.js";

const $ = (id) => document.getElementById(id);
let M = null;
let doc = null;
let live = null;
const fromLiveSite = !!document.getElementById("dotmenu-document");
// A page that dotmenu-html --live wrote stands alone: no tour, no playground beside it.
if (fromLiveSite) for (const id of ["tour-link", "playground"]) document.getElementById(id).hidden = true;

function say(message) {
  $("message").textContent = message;
  $("message").hidden = message === "";
}

// The address after "#"; one whose %XX do not decode is no address.
function addressOfPage() {
  try {
    return decodeURIComponent(location.hash.replace(/^#/, ""));
  } catch (e) {
    return "";
  }
}

async function judge(d) {
  const found = check(M, d.name, d.bytes);
  const errors = found.reports.filter((r) => r.severity === "error").length;
  const verdict = $("verdict");
  verdict.textContent = "";
  if (errors === 0) return;
  verdict.append((errors === 1 ? "dotmenu-check finds 1 error" : "dotmenu-check finds " + errors + " errors") +
    " in this document" + (fromLiveSite ? "." : ": "));
  if (fromLiveSite) return;
  const link = document.createElement("a");
  link.textContent = "see them in the playground";
  link.href = "play.html#" + (await shareFragment(d));
  verdict.append(link);
}

function start(d, address) {
  doc = d;
  if (d.bytes.length === 0) say(d.name + " is empty: dotmenu finds no block in it and says so.");
  $("doc-name").textContent = d.name;
  $("doc-size").textContent = sizeInWords(d.bytes.length);
  $("verdict").textContent = "";
  live.start(M, d.name, d.bytes, d.option || "", address);
  // The check waits until the terminal has the first screen.
  setTimeout(() => judge(d), 0);
  live.focus();
}

async function open(getting) {
  try {
    const d = await getting;
    say("");
    history.replaceState(null, "", location.pathname + location.search);
    start(d, "");
  } catch (e) {
    say(e.message);
  }
}

async function main() {
  live = new LiveTerminal({
    box: $("terminal"),
    status: $("status"),
    onAddress: (a) => {
      if (a !== addressOfPage()) history.replaceState(null, "", "#" + a);
    },
    onEnd: (what) => {
      if (what === "again") start(doc, "");
    },
  });
  screenKeys($("keys"), live);
  $("fit").addEventListener("change", (e) => live.fit(e.target.checked));
  takeDocuments($("file"), open);
  addEventListener("hashchange", () => start(doc, addressOfPage()));
  M = await loadCore();
  let d = bundled();
  const path = new URLSearchParams(location.search).get("doc");
  if (!d && path) {
    try {
      d = await fromPath(path);
    } catch (e) {
      say(e.message + " The tour is shown instead.");
    }
  }
  start(d || TOUR, addressOfPage());
  window.dotmenuPage = {
    live, ready: true,
    // For the tests: opens a document as the file button does.
    open: (name, bytes) => open(Promise.resolve({ name, bytes })),
    // For the tests: a whole run as `dotmenu NAME < KEYS` makes it, the
    // keys given at once and then their end; returns the bytes written and the status.
    replay: (name, bytes, keys, option) => {
      live.start(M, name, bytes, option || "", "");
      live.type(keys);
      live.endInput();
      return { hex: live.writtenHex(), status: live.run.status() };
    },
  };
}

main().catch((e) => say("The reader cannot start: " + e.message));
