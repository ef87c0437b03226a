#include "html/page.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "console/pc_keys.h"
#include "console/render.h"
#include "text/codec.h"

namespace dotmenu {

namespace {

constexpr const char* kWaitNames[] = {"more", "prompt", "again", "help"};

// The characters markup gives a meaning to, and how a page writes them.
struct CharacterReference {
  char c;
  const char* written;
};
constexpr CharacterReference kReferences[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};

// The names of the keys whose codes are not a character of their own, but
// for the extended keys, which kPcKeys names.
struct KeyName {
  int code;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x20, "Space"}, {kKeyUnknown, "other key"},
};

// The keys a page's script reads by the name a web browser gives them
// (KeyboardEvent.key), and the code each stands for with no modifier.
constexpr KeyName kWebKeys[] = {
    {0x08, "Backspace"},
    {0x09, "Tab"},
    {0x0D, "Enter"},
    {pc::kRight, "ArrowRight"},
    {pc::kLeft, "ArrowLeft"},
    {pc::kUp, "ArrowUp"},
    {pc::kDown, "ArrowDown"},
    {pc::kHome, "Home"},
    {pc::kEnd, "End"},
    {pc::kPageUp, "PageUp"},
    {pc::kPageDown, "PageDown"},
    {pc::kInsert, "Insert"},
    {pc::kDelete, "Delete"},
    {pc::kF1, "F1"},
    {pc::kF2, "F2"},
    {pc::kF3, "F3"},
    {pc::kF4, "F4"},
    {pc::kF5, "F5"},
    {pc::kF6, "F6"},
    {pc::kF7, "F7"},
    {pc::kF8, "F8"},
    {pc::kF9, "F9"},
    {pc::kF10, "F10"},
};

constexpr char kStyle[] =
    "html,body{margin:0;background:#000;color:#aaa}"
    "body{padding:1em;font:18px \"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace}"
    // The grid of 80 by 25 cells is one fixed box: it never wraps, and a
    // narrow window scrolls it.
    "#screen{margin:0;padding:0 3ch;width:80ch;height:23.75em;white-space:pre;font:inherit;line-height:.95}"
    "nav{margin-top:1em;font-size:14px}nav a{color:#5ff;margin-right:1ch}";

// Maps a key to the code the terminal console gives it and follows the link
// for that code; on a continue prompt or the help screen any key but Escape
// follows the one link. Keys held with Ctrl, Alt or Meta stay the browser's
// (find, copy, back), but for Ctrl with Home, End and the side arrows.
// N maps a key's name to its code, C the names of the keys that have a code
// of their own with Ctrl; the script's text is made from kWebKeys and kPcKeys.
constexpr char kScriptHead[] = "(function(){var H=\"";
constexpr char kScriptTail[] =
    "M=/^(Shift|Control|Alt|AltGraph|Meta|OS|CapsLock|NumLock|ScrollLock|Fn|FnLock|Hyper|Super|Symbol|"
    "SymbolLock|Dead|Compose|Process|Unidentified)$/,nav=document.getElementById(\"keys\");"
    "function code(e){var k=e.key,c,i;"
    "if(e.ctrlKey&&!e.altKey&&!e.metaKey&&C[k])return C[k];"
    // Ctrl and Alt together are AltGr on some keyboards: a character.
    "if(e.metaKey||e.ctrlKey!=e.altKey)return 0;"
    "if(Array.from(k).length==1){c=k.codePointAt(0);"
    "if(c<32||c==127)return 0;if(c<127)return c;"
    "i=H.indexOf(k);return i<0?255:128+i}"
    "if(e.ctrlKey)return 0;if(N[k])return N[k];"
    "return M.test(k)||k==\"Escape\"?0:255}"
    "addEventListener(\"keydown\",function(e){if(e.isComposing||e.key==\"Escape\")return;"
    "var c=code(e),a;if(!c)return;"
    "a=nav.hasAttribute(\"data-any\")?nav.querySelector(\"a\"):"
    "nav.querySelector('a[data-key=\"'+(c<16?\"0\":\"\")+c.toString(16)+'\"]');"
    "if(!a)return;e.preventDefault();location.href=a.href})})();";

void append_escaped_byte(unsigned char c, std::string& out) {
  bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  if (plain) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char hex[4];
  std::snprintf(hex, sizeof hex, "%%%02X", c);
  out += hex;
}

std::string key_label(int code) {
  for (const PcKey& k : kPcKeys) {
    if (k.plain == code) return k.name;
    if (k.ctrl == code) return std::string("Ctrl+") + k.name;
  }
  for (const KeyName& k : kKeyNames) {
    if (k.code == code) return k.name;
  }
  if (code < 0x20) return std::string("Ctrl+") + static_cast<char>('@' + code);
  std::string glyph;
  if (code < 0x7F) {
    glyph.push_back(static_cast<char>(code));
  } else {
    append_cp437_glyph(static_cast<unsigned char>(code), glyph);
  }
  return glyph;
}

std::string hex2(int code) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", code);
  return hex;
}

// A script object of the web keys' names and their codes, `with_ctrl`:
// their Ctrl codes, of the keys that have one.
std::string web_key_codes(bool with_ctrl) {
  std::string s = "{";
  for (const KeyName& k : kWebKeys) {
    int code = with_ctrl ? ctrl_code(k.code) : k.code;
    if (code == kKeyUnknown) continue;
    if (s.size() > 1) s += ',';
    s += k.name;
    s += ':';
    s += std::to_string(code);
  }
  return s + "}";
}

std::string script() {
  std::string s = kScriptHead;
  for (int b = 0x80; b <= 0xFF; ++b) append_cp437_glyph(static_cast<unsigned char>(b), s);
  return s + "\",N=" + web_key_codes(false) + ",C=" + web_key_codes(true) + "," + kScriptTail;
}

void append_links(const Page& page, const std::vector<std::string>& names, std::string& out) {
  bool any_key = page.state.wait == Wait::kContinue || page.state.wait == Wait::kHelp;
  out += any_key ? "<nav id=\"keys\" aria-label=\"keys\" data-any>" : "<nav id=\"keys\" aria-label=\"keys\">";
  for (const Link& link : page.links) {
    out += "<a data-key=\"" + hex2(link.key) + "\" href=\"" + escape_html(href_of(names[link.target])) + "\">";
    out += escape_html(any_key ? "any key" : key_label(link.key));
    out += "</a>";
  }
  out += "</nav>\n";
}

}  // namespace

std::string page_file_name(const WaitState& state) {
  std::string name;
  for (unsigned char c : state.code) append_escaped_byte(c, name);
  name += "_";
  append_escaped_byte(state.carried, name);
  name += "_p" + std::to_string(state.page);
  name += "_c" + std::to_string(state.show_code);
  name += "_";
  name += kWaitNames[static_cast<int>(state.wait)];
  return name + ".html";
}

std::string href_of(std::string_view name) {
  std::string href;
  for (char c : name) href += c == '%' ? std::string("%25") : std::string(1, c);
  return href;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const CharacterReference* ref = std::find_if(std::begin(kReferences), std::end(kReferences),
                                                 [c](const CharacterReference& r) { return r.c == c; });
    if (ref == std::end(kReferences)) {
      out.push_back(c);
    } else {
      out += ref->written;
    }
  }
  return out;
}

std::string page_html(const Page& page, const std::vector<std::string>& names) {
  static const std::string kScript = script();
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
  out += escape_html(page.title);
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<pre id=\"screen\">\n";
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    if (r > 0) out += "\n";
    out += escape_html(page.rows[r]);
  }
  out += "</pre>\n";
  append_links(page, names, out);
  out += "<script>";
  out += kScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace dotmenu
