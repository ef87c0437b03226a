// A document's bytes as the editor's text and back, byte for byte. A UTF-8
// document is its characters; a code page 437 document shows each byte
// below 0x80 as that character (line feeds, carriage returns and other
// control bytes as they are) and each byte from 0x80 on as its glyph, so
// every byte has a character of its own and comes back as it was.

// The code page 437 glyphs of the bytes 0x80 to 0xFF.
export const CP437_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
const CP437_BYTE = new Map(Array.from(CP437_HIGH).map((c, i) => [c, 0x80 + i]));

export const UTF8 = "utf-8";
export const CP437 = "cp437";

/** The encoding dotmenu detects: UTF-8 when the bytes before the first
 *  0x1A are well-formed UTF-8 and hold a byte above 0x7F, else code page 437. */
export function detectEncoding(bytes) {
  let end = bytes.indexOf(0x1a);
  if (end < 0) end = bytes.length;
  const head = bytes.subarray(0, end);
  if (!head.some((b) => b > 0x7f)) return CP437;
  try {
    new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(head);
    return UTF8;
  } catch (e) {
    return CP437;
  }
}

/** The text of `bytes`, or null when they cannot be read in `encoding` byte for byte. */
export function textOf(bytes, encoding) {
  if (encoding === UTF8) {
    try {
      return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch (e) {
      return null;
    }
  }
  let s = "";
  for (const b of bytes) s += b < 0x80 ? String.fromCharCode(b) : CP437_HIGH[b - 0x80];
  return s;
}

/** The first character of `text` that `encoding` has no byte for, or null. */
export function missingCharacter(text, encoding) {
  if (encoding === UTF8) {
    for (const c of text) {
      const u = c.codePointAt(0);
      if (u >= 0xd800 && u <= 0xdfff) return c;
    }
    return null;
  }
  for (const c of text) {
    if (!(c.codePointAt(0) < 0x80 || CP437_BYTE.has(c))) return c;
  }
  return null;
}

/** The bytes of `text` in `encoding`; every character must have one (see `missingCharacter`). */
export function bytesOf(text, encoding) {
  if (encoding === UTF8) return new TextEncoder().encode(text);
  const bytes = new Uint8Array(text.length);
  let n = 0;
  for (const c of text) bytes[n++] = c.codePointAt(0) < 0x80 ? c.codePointAt(0) : CP437_BYTE.get(c);
  return bytes.subarray(0, n);
}

/** Where in the bytes of `text` in `encoding` the character at `offset` (UTF-16) begins. */
export function byteOffset(text, offset, encoding) {
  return bytesOf(text.slice(0, offset), encoding).length;
}

/** The UTF-16 offset in `lineText` of byte `column` (from 1) of the line's bytes. */
export function columnOffset(lineText, column, encoding) {
  let bytes = 0;
  let i = 0;
  for (const c of lineText) {
    if (bytes >= column - 1) break;
    bytes += encoding === UTF8 ? new TextEncoder().encode(c).length : 1;
    i += c.length;
  }
  return i;
}
