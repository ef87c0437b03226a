#include "html/page.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "console/pc_keys.h"
#include "text/render.h"
#include "text/choice_row.h"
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
    {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x1B, "Escape"}, {0x20, "Space"}, {kKeyUnknown, "other key"},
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

// The screen's type is the largest at which its 80 columns fit the width
// the page gives it, up to 18 px: 80 columns of a monospace font take about
// 48.2 em, and a little more is kept so that no font's rounding pushes the
// last column out. The first size is for browsers without container units.
constexpr char kStyle[] =
    "html,body{margin:0;background:#000;color:#aaa;-webkit-text-size-adjust:100%;text-size-adjust:100%}\n"
    "body{padding:8px;font:16px \"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace}\n"
    "main{container-type:inline-size}\n"
    "#screen{margin:0;padding:0;width:80ch;height:23.75em;overflow:hidden;white-space:pre;"
    "font-family:inherit;line-height:.95;"
    "font-size:min(18px,calc((100vw - 16px) / 48.6));font-size:min(18px,calc(100cqw / 48.6))}\n"
    "#screen a{color:inherit;text-decoration:none}\n"
    "#screen a:hover,#screen a:focus{background:#055;color:#fff}\n"
    "#status{margin:.5em 0 0;min-height:1.5em;color:#ff5}\n"
    "#status a,nav a,main>a,li a{color:#5ff}\n"
    "nav{display:flex;flex-wrap:wrap;gap:4px;margin-top:.5em}\n"
    "nav a{box-sizing:border-box;display:inline-flex;align-items:center;justify-content:center;"
    "min-width:44px;min-height:44px;padding:4px 10px;border:1px solid "
    "#066;white-space:pre-wrap;overflow-wrap:anywhere}\n"
    "h1{font-size:1.2em;color:#fff}ul{padding-left:1em}li{margin:0;overflow-wrap:anywhere}\n"
    "li a{display:inline-block;min-height:44px;line-height:44px}\n"
    "code{color:#fff}\n";

// Maps a key to the code the terminal console gives it and follows the link
// for that code; on a continue prompt or the help screen any key but Escape
// follows the one link. Keys held with Ctrl, Alt or Meta stay the browser's
// (find, copy, back), but for Ctrl with Home, End and the side arrows. Enter
// on a link that has the focus is that link's; a key with no link says so
// in the status line, and Tab, which moves the focus, says nothing.
// N maps a key's name to its code, C the names of the keys that have a code
// of their own with Ctrl; the script's text is made from kWebKeys and kPcKeys.
constexpr char kScriptHead[] = "(function(){var H=\"";
constexpr char kScriptTail[] =
    "M=/^(Shift|Control|Alt|AltGraph|Meta|OS|CapsLock|NumLock|ScrollLock|Fn|FnLock|Hyper|Super|Symbol|"
    "SymbolLock|Dead|Compose|Process|Unidentified)$/,d=document,nav=d.getElementById(\"keys\"),"
    "st=d.getElementById(\"status\");\n"
    "function code(e){var k=e.key,c,i;\n"
    "if(e.ctrlKey&&!e.altKey&&!e.metaKey&&C[k])return C[k];\n"
    // Ctrl and Alt together are AltGr on some keyboards: a character.
    "if(e.metaKey||e.ctrlKey!=e.altKey)return 0;\n"
    "if(k==\"Escape\")return 27;\n"
    "if(Array.from(k).length==1){c=k.codePointAt(0);\n"
    "if(c<32||c==127)return 0;if(c<127)return c;\n"
    "i=H.indexOf(k);return i<0?255:128+i}\n"
    "if(e.ctrlKey)return 0;if(N[k])return N[k];\n"
    "return M.test(k)?0:255}\n"
    "function say(k){var a;st.textContent=\"\\u201c\"+k+\"\\u201d selects nothing here.\";\n"
    "if(!nav.hasAttribute(\"data-top\"))return;\n"
    "st.append(\" Here dotmenu would end: \");a=d.createElement(\"a\");a.href=\"end.html\";"
    "a.textContent=\"the end\";st.append(a)}\n"
    "addEventListener(\"keydown\",function(e){var c,a,any;\n"
    "if(e.isComposing||!nav)return;\n"
    "if(e.key==\"Enter\"&&e.target.closest&&e.target.closest(\"a\"))return;\n"
    "c=code(e);if(!c)return;any=nav.hasAttribute(\"data-any\");\n"
    "a=any&&c!=27?nav.querySelector('a[data-key]:not([data-key=\"1b\"])'):"
    "nav.querySelector('a[data-key=\"'+(c<16?\"0\":\"\")+c.toString(16)+'\"]');\n"
    "if(!a){if(st&&!any&&c!=9)say(e.key);return}\n"
    "e.preventDefault();location.href=a.href})})();\n";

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

// How a screen row shows the key: the character of its code, or nothing
// for a key that is no character there.
std::string key_spelling(int code) {
  std::string glyph;
  if (code > 0x20 && code < 0x7F) glyph.push_back(static_cast<char>(code));
  if (code >= 0x80 && code < 0xFF) append_cp437_glyph(static_cast<unsigned char>(code), glyph);
  return glyph;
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

std::string hex2(int code) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", code);
  return hex;
}

std::string head(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
  out += escape_html(title);
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  out += kStyleName;
  out += "\">\n";
  return out;
}

std::string link(std::string_view target, std::string_view words, std::string_view attributes = "") {
  std::string out = "<a ";
  out += attributes;
  out += "href=\"" + escape_html(href_of(target)) + "\">" + escape_html(words) + "</a>";
  return out;
}

// The choice row of each key the page links, by row: the key and where it stands.
std::vector<ChoiceRow> choice_rows(const PageText& page) {
  std::vector<std::string> spellings;
  for (const KeyLink& l : page.links) spellings.push_back(page.any_key ? "" : key_spelling(l.key));
  std::vector<ChoiceKey> keys;
  for (std::size_t i = 0; i < page.links.size(); ++i) {
    if (!spellings[i].empty()) keys.push_back({page.links[i].key, spellings[i]});
  }
  std::vector<ChoiceRow> rows;
  for (const std::string& row : page.rows) rows.push_back(find_choice_row(row, keys));
  return rows;
}

const KeyLink* link_of(const PageText& page, int key) {
  for (const KeyLink& l : page.links) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

// The words of a key's link: the words of its choice row where the screen
// has one, else the key's name, and what it does when that is the end.
std::string link_words(const PageText& page, const KeyLink& l, const std::vector<ChoiceRow>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].key == l.key) return page.rows[r].substr(rows[r].at);
  }
  if (page.any_key && l.key != kEscapeLinkKey) return "any key: go on";
  std::string words = key_label(l.key);
  if (l.target == kEndPageName) words += ": end";
  return words;
}

void append_screen(const PageText& page, const std::vector<ChoiceRow>& rows, std::string& out) {
  out += "<pre id=\"screen\">\n";
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    if (r > 0) out += "\n";
    const std::string& row = page.rows[r];
    const KeyLink* l = rows[r].key == kNoChoiceRow ? nullptr : link_of(page, rows[r].key);
    if (l == nullptr) {
      out += escape_html(row);
      continue;
    }
    out += escape_html(row.substr(0, rows[r].at));
    out += link(l->target, row.substr(rows[r].at));
  }
  out += "</pre>\n";
}

void append_nav(const PageText& page, const std::vector<ChoiceRow>& rows, std::string& out) {
  out += "<nav id=\"keys\" aria-label=\"keys\"";
  if (page.any_key) out += " data-any";
  if (page.ends_on_dead_key) out += " data-top";
  out += ">";
  for (const KeyLink& l : page.links) {
    out += link(l.target, link_words(page, l, rows), "data-key=\"" + hex2(l.key) + "\" ");
  }
  if (page.ended) out += link(kFirstPageName, "start again");
  out += link(kContentsPageName, "contents");
  out += "</nav>\n";
}

std::string tail() {
  std::string out = "<script src=\"";
  out += kScriptName;
  out += "\"></script>\n</body>\n</html>\n";
  return out;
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

std::string page_html(const PageText& page) {
  std::vector<ChoiceRow> rows = choice_rows(page);
  std::string out = head(page.title);
  out += "</head>\n<body>\n<main>\n";
  append_screen(page, rows, out);
  // Where the program has ended no key is read, so no key is told of.
  if (!page.ended) out += "<p id=\"status\" role=\"status\"></p>\n";
  append_nav(page, rows, out);
  out += "</main>\n";
  return out + tail();
}

std::string end_page_html() {
  std::string out = head("the end");
  out += "</head>\n<body>\n<main>\n<h1>dotmenu ends here</h1>\n";
  out += "<p>The program ends at this point; its screen stays as it was.</p>\n";
  out += "<nav id=\"keys\" aria-label=\"links\">" + link(kFirstPageName, "start again") +
         link(kContentsPageName, "contents") + "</nav>\n</main>\n";
  return out + "</body>\n</html>\n";
}

std::string contents_html(const std::vector<ContentsEntry>& entries) {
  std::string out = head("contents");
  out += "</head>\n<body>\n<main>\n<h1>Contents</h1>\n<ul>\n";
  for (const ContentsEntry& e : entries) {
    out += "<li><a href=\"" + escape_html(href_of(e.target)) + "\"><code>" + escape_html(e.code) + "</code> " +
           escape_html(e.title) + "</a></li>\n";
  }
  out += "</ul>\n<nav id=\"keys\" aria-label=\"links\">" + link(kFirstPageName, "start") + "</nav>\n</main>\n";
  return out + "</body>\n</html>\n";
}

std::string style_sheet() { return kStyle; }

// The glyphs go into the script as escapes, so that it is ASCII and reads
// the same whatever encoding a server declares for it.
std::string key_script() {
  std::string s = kScriptHead;
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string glyph;
    append_cp437_glyph(static_cast<unsigned char>(b), glyph);
    Utf8Decode d = decode_utf8(reinterpret_cast<const unsigned char*>(glyph.data()), glyph.size());
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(d.cp));
    s += escape;
  }
  return s + "\",N=" + web_key_codes(false) + ",C=" + web_key_codes(true) + "," + kScriptTail;
}

}  // namespace dotmenu
