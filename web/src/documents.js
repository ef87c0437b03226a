// Where a page's document comes from: a file chosen or dropped, a path on
// the same site (?doc=), the document dotmenu-html --live bundled into the
// page, a shared link, or the bundled tour. Each way either gives
// {name, bytes} or throws an Error whose message the page shows.
import tour from "../../examples/tour.txt";

export const TOUR = { name: "tour.txt", bytes: tour };

/** The last part of a file's name, as the browser is started with it. */
export function baseName(path) {
  const name = path.split("/").pop() || "";
  return name === "" || name === "." || name === ".." ? "document.txt" : name;
}

// The base name of a URL's path, its %XX decoded where they are whole.
function urlBaseName(pathname) {
  const name = pathname.split("/").pop() || "";
  try {
    return baseName(decodeURIComponent(name));
  } catch (e) {
    return baseName(name);
  }
}

/** A chosen or dropped File. */
export async function fromFile(file) {
  let buffer;
  try {
    buffer = await file.arrayBuffer();
  } catch (e) {
    throw new Error(file.name + " cannot be read: a folder, or a file the web browser may not open.");
  }
  return { name: baseName(file.name), bytes: new Uint8Array(buffer) };
}

/** The document of a drop: one file, not a folder. */
export async function fromDrop(dataTransfer) {
  const items = dataTransfer.items ? Array.from(dataTransfer.items).filter((i) => i.kind === "file") : [];
  const entry = items.length > 0 && items[0].webkitGetAsEntry ? items[0].webkitGetAsEntry() : null;
  if (entry && entry.isDirectory) throw new Error(entry.name + " is a folder: drop one document file.");
  const file = dataTransfer.files && dataTransfer.files[0];
  if (!file) throw new Error("Nothing to open was dropped: drop one document file.");
  return fromFile(file);
}

/**
 * Hands `open` the document of the page's file picker (`input`) and of any
 * file dropped on the page, as a promise of {name, bytes}.
 */
export function takeDocuments(input, open) {
  input.addEventListener("change", (e) => {
    if (e.target.files[0]) open(fromFile(e.target.files[0]));
  });
  addEventListener("dragover", (e) => e.preventDefault());
  addEventListener("drop", (e) => {
    e.preventDefault();
    open(fromDrop(e.dataTransfer));
  });
}

/** The document at `path`, a path on the same site as the page. */
export async function fromPath(path) {
  if (location.protocol === "file:") {
    throw new Error("?doc= works only when the page comes from a web server (http or https); " +
      "opened as a file, the page cannot fetch " + path + ". Open the document with the file button instead.");
  }
  const url = new URL(path, location.href);
  if (url.origin !== location.origin) throw new Error("?doc= takes a path on this site, not " + path + ".");
  let response;
  try {
    response = await fetch(url, { credentials: "same-origin", cache: "no-cache" });
  } catch (e) {
    throw new Error(path + " could not be loaded: " + e.message);
  }
  if (!response.ok) throw new Error(path + " could not be loaded: " + response.status + " " + response.statusText + ".");
  return { name: urlBaseName(url.pathname), bytes: new Uint8Array(await response.arrayBuffer()) };
}

/** The document dotmenu-html --live put into the page, or null. */
export function bundled() {
  const e = document.getElementById("dotmenu-document");
  if (!e) return null;
  const text = atob(e.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return { name: e.dataset.name || "document.txt", bytes, option: e.dataset.option || "" };
}

function base64url(bytes) {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64url(text) {
  const s = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
  return bytes;
}

async function through(stream, bytes) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

/** The fragment that holds a document, compressed: "doc=BYTES&name=NAME[&enc=ENCODING]". */
export async function shareFragment(doc, encoding) {
  const packed = await through(new CompressionStream("deflate-raw"), doc.bytes);
  let f = "doc=" + base64url(packed) + "&name=" + encodeURIComponent(doc.name);
  if (encoding) f += "&enc=" + encoding;
  return f;
}

/** The document of a shared link's fragment, or null when it holds none. */
export async function fromFragment(hash) {
  const p = new URLSearchParams(hash.replace(/^#/, ""));
  if (!p.has("doc")) return null;
  try {
    const bytes = await through(new DecompressionStream("deflate-raw"), fromBase64url(p.get("doc")));
    return { name: baseName(p.get("name") || "document.txt"), bytes, encoding: p.get("enc") };
  } catch (e) {
    throw new Error("The link's document is damaged and cannot be opened.");
  }
}
