// The module's functions as the pages use them: a live run of the browser,
// and the checker's findings. The module is the global createDotmenuCore of
// dotmenu_core.js, loaded by a script element, so that a page opened from
// file:// can load it too.

const utf8 = new TextEncoder();

/** Resolves to the module, once it is compiled. */
export function loadCore() {
  if (typeof createDotmenuCore !== "function") {
    return Promise.reject(new Error("dotmenu_core.js did not load"));
  }
  return createDotmenuCore();
}

// Bytes (a Uint8Array, or a string taken as UTF-8) copied into the module's
// memory, with a zero after them; the caller frees the address.
function put(M, bytes) {
  if (typeof bytes === "string") bytes = utf8.encode(bytes);
  const p = M._malloc(bytes.length + 1);
  M.HEAPU8.set(bytes, p);
  M.HEAPU8[p + bytes.length] = 0;
  return p;
}

// The bytes the last call returned at `p`, copied out of the module's memory.
function result(M, p) {
  return M.HEAPU8.slice(p, p + M._web_result_size());
}

function withBytes(M, list, f) {
  const ps = list.map((b) => put(M, b));
  try {
    return f(...ps);
  } finally {
    ps.forEach((p) => M._free(p));
  }
}

/** What `dotmenu NAME` does over `bytes`, key by key. */
export class Run {
  constructor(M, name, bytes, option = "", address = "") {
    this.M = M;
    this.handle = withBytes(M, [name, bytes, option, address], (n, b, o, a) =>
      M._web_run_start(n, b, bytes.length, o, a));
  }
  /** Key bytes as a terminal sends them. */
  type(bytes) {
    withBytes(this.M, [bytes], (b) => this.M._web_run_type(this.handle, b, bytes.length));
  }
  /** The time of a pending sequence may be up: settle it. */
  tick() { this.M._web_run_tick(this.handle); }
  /** The end of the key input, as the end of a pipe. */
  endInput() { this.M._web_run_end_input(this.handle); }
  /** What the browser wrote since the last call, as a Uint8Array. */
  output() { return result(this.M, this.M._web_run_output(this.handle)); }
  /** Milliseconds until `tick` should be called, or -1. */
  pendingMs() { return this.M._web_run_pending_ms(this.handle); }
  /** -1 while the browser runs, else its exit status. */
  status() { return this.M._web_run_status(this.handle); }
  /** The key wait: 0 continue, 1 prompt, 2 second prompt, 3 help, 4 recovery. */
  wait() { return this.M._web_run_wait(this.handle); }
  /** The address of the block the browser stands at. */
  address() { return new TextDecoder().decode(result(this.M, this.M._web_run_address(this.handle))); }
  free() {
    if (this.handle) this.M._web_run_free(this.handle);
    this.handle = 0;
  }
}

/** Which keys stay the web browser's: the static site's rule (console/web_keys.h). */
export function keyRule(M) {
  return JSON.parse(new TextDecoder().decode(result(M, M._web_key_rule())));
}

/** dotmenu-check's findings on `bytes` as the file `name` (web/authoring.h). */
export function check(M, name, bytes) {
  const json = withBytes(M, [name, bytes], (n, b) => result(M, M._web_check(n, b, bytes.length)));
  return JSON.parse(new TextDecoder().decode(json));
}

/** The address of the block above byte `offset` of `bytes`, or "". */
export function blockAbove(M, bytes, offset) {
  const a = withBytes(M, [bytes], (b) => result(M, M._web_block_above(b, bytes.length, offset)));
  return new TextDecoder().decode(a);
}

/** Exit statuses in words. */
export function statusInWords(status) {
  if (status === 0) return "dotmenu ended normally (exit status 0).";
  if (status === 2) return "dotmenu ended with an error (exit status 2).";
  return "dotmenu ended with exit status " + status + ".";
}

/** Bytes as "12,345 bytes". */
export function sizeInWords(n) {
  return n.toLocaleString("en-US") + (n === 1 ? " byte" : " bytes");
}
