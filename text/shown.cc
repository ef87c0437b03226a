/*
 * Turns raw document bytes into report text along two lines: escapes that spell a byte out, and
 * glyphs that picture it. The escaping functions share one per-byte helper, while the two that
 * must keep UTF-8 whole decode at each position and step by what they find. Screen text goes
 * through a `Renderer` local to the call, so no state outlives a call.
 */
#include "text/shown.h"

#include "text/render.h"
#include "text/codec.h"

namespace dotmenu {

namespace {

struct NamedEscape {
  unsigned char byte;
  const char* text;
};

constexpr NamedEscape kNamedEscapes[] = {
    {'\r', "\\r"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\\', "\\\\"}, {'"', "\\\""},
};

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The controls that the renderer passes for the browser's screen but that
// would ring the bell or move the cursor in a report: shown as glyphs here.
bool moves_cursor(unsigned char c) { return c == '\a' || c == '\b' || c == '\r'; }

void append_hex(unsigned char c, std::string& out) {
  out += "\\x";
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

void append_escaped(unsigned char c, std::string& out) {
  // The backslash and the quote are printable but must fall through to the table, or an escape
  // could not be told from the same characters in the document.
  if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
    out += static_cast<char>(c);
    return;
  }
  for (const NamedEscape& e : kNamedEscapes) {
    if (e.byte == c) {
      out += e.text;
      return;
    }
  }
  append_hex(c, out);
}

void append_all_escaped(std::string_view bytes, std::string& out) {
  for (char c : bytes) append_escaped(static_cast<unsigned char>(c), out);
}

}  // namespace

std::string escaped(std::string_view bytes) {
  std::string out;
  append_all_escaped(bytes, out);
  return out;
}

std::string quoted(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  append_all_escaped(bytes, out);
  out += '"';
  return out;
}

std::string shown(std::string_view bytes, bool utf8) {
  Renderer renderer;
  renderer.set_utf8(utf8);
  std::string out;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (moves_cursor(b)) {
      // Bytes still held come earlier in the input, so they go out first: 0xC3 then 0x07 gives the
      // glyph of 0xC3, then that of 0x07.
      renderer.flush(out);
      append_cp437_glyph(b, out);
    } else {
      renderer.feed(b, out);
    }
  }
  // Without this, a sequence cut off by the end of `bytes` would vanish.
  renderer.flush(out);
  return out;
}

std::string safe_name(std::string_view bytes) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] >= 0x20 && p[i] < 0x7F) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    Utf8Decode d = decode_utf8(p + i, n - i);
    bool passes = p[i] >= 0x80 && d.status == Utf8Status::kWellFormed && !is_c1_control(d.cp);
    // A C1 control is well-formed, so both its bytes are escaped together: C2 85 becomes \xc2\x85.
    // A malformed byte advances by one, so the next byte may still start a character.
    std::size_t length = d.status == Utf8Status::kWellFormed ? d.length : 1;
    for (std::size_t k = 0; k < length; ++k) {
      if (passes) {
        out += static_cast<char>(p[i + k]);
      } else {
        append_hex(p[i + k], out);
      }
    }
    i += length;
  }
  return out;
}

std::string utf8_or_glyphs(std::string_view bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    Utf8Decode d = decode_utf8(p + i, n - i);
    // With `utf8` false, C3 A9 fails here twice and gives two glyphs.
    if (d.status == Utf8Status::kWellFormed && (utf8 || p[i] < 0x80)) {
      out.append(bytes.substr(i, d.length));
      i += d.length;
    } else {
      append_cp437_glyph(p[i++], out);
    }
  }
  return out;
}

// The result points into the caller's bytes, which must outlive it; all-blank input gives an empty
// view.
std::string_view trimmed(std::string_view bytes) {
  while (!bytes.empty() && is_blank(bytes.front())) bytes.remove_prefix(1);
  while (!bytes.empty() && is_blank(bytes.back())) bytes.remove_suffix(1);
  return bytes;
}

}  // namespace dotmenu
