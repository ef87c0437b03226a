#include "html/page.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "browser/prompt.h"
#include "console/pc_keys.h"
#include "console/web_keys.h"
#include "html/screen_choices.h"
#include "text/address.h"
#include "text/codec.h"
#include "text/render.h"

namespace dotmenu {

namespace {

constexpr const char* kWaitNames[] = {"more", "prompt", "again", "help"};
constexpr char kAddressPrefix[] = "block_";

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

// The screen has two layouts. The 80-column screen: its type is the largest
// at which its 80 columns fit the width the page gives it, up to 18 px (80
// columns of a monospace font take about 48.2 em, and a little more is kept
// so that no font's rounding pushes the last column out; the first size is
// for browsers without container units); where the reader's minimum font
// size makes it wider than the page, the screen's own box scrolls. The
// wrapped rows: the reader's own type size, never below 14 px, long rows
// wrapped. Below 600 px, where the 80 columns would be smaller than 12 px,
// the rows are wrapped unless the reader chose the 80 columns (the script
// keeps the choice in data-layout, and also wraps where the 80 columns do
// not fit at the reader's minimum font size).
constexpr char kColumns[] =
    "width:80ch;max-width:100%;overflow-x:auto;white-space:pre;line-height:.95;"
    "font-size:min(18px,calc((100vw - 16px) / 48.6));font-size:min(18px,calc(100cqw / 48.6))";
constexpr char kWrapped[] =
    "width:auto;overflow-x:visible;white-space:pre-wrap;overflow-wrap:anywhere;line-height:1.25;"
    "font-size:max(14px,1rem)";

std::string style_text() {
  std::string s =
      "html,body{margin:0;background:#000;color:#aaa;-webkit-text-size-adjust:100%;text-size-adjust:100%}\n"
      "body{padding:8px;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace}\n"
      "main{container-type:inline-size}\n"
      ".vh{position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;overflow:hidden;"
      "clip:rect(0 0 0 0);white-space:nowrap}\n"
      "#screen{box-sizing:border-box;margin:0;padding:0;font-family:inherit;";
  s += kColumns;
  s += "}\n@media (max-width:599.98px){html:not([data-layout=cols]) #screen{";
  s += kWrapped;
  s += "}}\nhtml[data-layout=wrap] #screen{";
  s += kWrapped;
  s += "}\n";
  s +=
      "#screen a{color:inherit;text-decoration:none}\n"
      "#screen a:hover,#screen a:focus{background:#055;color:#fff}\n"
      "a:focus-visible,button:focus-visible{outline:3px solid #ff5;outline-offset:1px}\n"
      "#status{margin:.5em 0 0;min-height:1.5em;color:#ff5}\n"
      "#status a,nav a,main>a,li a{color:#5ff}\n"
      "nav,#settings{display:flex;flex-wrap:wrap;gap:4px;margin-top:.5em}\n"
      "nav a,#settings button{box-sizing:border-box;display:inline-flex;align-items:center;justify-content:center;"
      "min-width:44px;min-height:44px;padding:4px 10px;border:1px solid #066;white-space:pre-wrap;"
      "overflow-wrap:anywhere;max-width:100%}\n"
      "#settings button{font:inherit;background:#000;color:#5ff;border-style:dashed;cursor:pointer}\n"
      "h1{font-size:1.2em;color:#fff;overflow-wrap:anywhere}ul{padding-left:1.5em}li{margin:0;overflow-wrap:anywhere}\n"
      "li a{display:block;min-height:44px;padding:.6em 0;box-sizing:border-box}\n"
      "code{color:#fff;font-family:inherit;font-size:1em}\n"
      "@media (forced-colors:active){#screen{border:1px solid CanvasText}"
      "#screen a{color:LinkText;text-decoration:underline}"
      "a:focus-visible,button:focus-visible{outline:3px solid Highlight}"
      "nav a,#settings button{border:1px solid ButtonText}}\n"
      "@media print{html,body{background:#fff;color:#000}"
      "#screen{color:#000;width:auto;max-width:none;font-size:10pt;white-space:pre-wrap;overflow:visible}"
      "#screen a,a,code,h1{color:#000}nav,#status,#settings{display:none}}\n";
  return s;
}

// The key script, in three parts: the tables it is made from go between
// them. It maps a key to the code the terminal console gives it, after the
// rule of console/web_keys, and follows the link for that code; on a
// continue prompt or the help screen any key but Escape follows the one
// link. Enter on a link or a button that has the focus, and Space on a
// button, are that element's; a key with no link says so in the status
// line. It also keeps two choices of the reader's for the whole site (in
// localStorage): the layout of the screen and whether one-key browsing is
// on; both are set on the root element before the page is drawn.
constexpr char kScriptHead[] = "(function(){\"use strict\";var H=\"";
constexpr char kScriptTail[] =
    "d=document,root=d.documentElement;\n"
    "function get(k){try{return localStorage.getItem(\"dotmenu-\"+k)}catch(e){return null}}\n"
    "function put(k,v){try{localStorage.setItem(\"dotmenu-\"+k,v)}catch(e){}}\n"
    "if(get(\"layout\"))root.setAttribute(\"data-layout\",get(\"layout\"));\n"
    "function code(e){var k=e.key,one=Array.from(k).length==1,c,i,m=R.modifiers;\n"
    "if(e.target&&e.target.closest&&e.target.closest(R.fields))return 0;\n"
    // Ctrl and Alt together are AltGr on some keyboards: a typed character.
    "if(!(one&&e.ctrlKey&&e.altKey&&!e.metaKey))for(i=0;i<m.length;i++)if(e[m[i]])return 0;\n"
    "if(one){c=k.codePointAt(0);if(c<32||c==127)return 0;if(c<127)return c;\n"
    "i=H.indexOf(k);return i<0?255:128+i}\n"
    "return Object.prototype.hasOwnProperty.call(R.keys,k)?R.keys[k]:0}\n"
    "function spoken(k){return k==\" \"?\"Space\":k==\"\\u00a0\"?\"No-break space\":k}\n"
    "function say(st,nav,k){var a;st.textContent=\"\\u201c\"+spoken(k)+\"\\u201d selects nothing here.\";\n"
    "if(!nav.hasAttribute(\"data-top\"))return;\n"
    "st.append(\" Here dotmenu would end: \");a=d.createElement(\"a\");a.href=\"end.html\";"
    "a.textContent=\"the end\";st.append(a)}\n"
    "function wrapped(s){return getComputedStyle(s).whiteSpace!=\"pre\"}\n"
    // With no choice kept, the 80 columns give way to wrapped rows where
    // they do not fit: the reader's minimum font size may make them wider.
    "function fit(s){if(get(\"layout\"))return;root.removeAttribute(\"data-layout\");\n"
    "if(!wrapped(s)&&s.scrollWidth>s.clientWidth+1)root.setAttribute(\"data-layout\",\"wrap\")}\n"
    "function button(p,words,act){var b=d.createElement(\"button\");b.type=\"button\";\n"
    "b.addEventListener(\"click\",function(){act();words(b)});words(b);p.append(b,\" \");return b}\n"
    "function settings(s){var p=d.createElement(\"p\"),lb,kb;p.id=\"settings\";p.lang=\"en\";\n"
    "lb=button(p,function(b){b.textContent=\"Layout: \"+(wrapped(s)?\"wrapped rows\":\"80 columns\")},function(){\n"
    "var v=wrapped(s)?\"cols\":\"wrap\";put(\"layout\",v);root.setAttribute(\"data-layout\",v)});\n"
    "kb=button(p,function(b){b.textContent=\"One-key browsing: \"+(get(\"keys\")==\"off\"?\"off\":\"on\")},"
    "function(){put(\"keys\",get(\"keys\")==\"off\"?\"on\":\"off\")});\n"
    "addEventListener(\"resize\",function(){fit(s);lb.textContent=\"Layout: \"+(wrapped(s)?\"wrapped rows\":\"80 "
    "columns\")});\n"
    "d.querySelector(\"main\").append(p)}\n"
    "d.addEventListener(\"DOMContentLoaded\",function(){var s=d.getElementById(\"screen\");\n"
    "if(s){fit(s);settings(s)}});\n"
    "addEventListener(\"keydown\",function(e){var c,a,any,nav=d.getElementById(\"keys\"),"
    "st=d.getElementById(\"status\"),t=e.target;\n"
    "if(e.isComposing||!nav||!st||get(\"keys\")==\"off\")return;\n"
    "if(t&&t.closest&&(e.key==\"Enter\"&&t.closest(\"a,button\")||e.key==\" \"&&t.closest(\"button\")))return;\n"
    "c=code(e);if(!c)return;any=nav.hasAttribute(\"data-any\");\n"
    "a=any&&c!=27?nav.querySelector('a[data-key]:not([data-key=\"1b\"])'):"
    "nav.querySelector('a[data-key=\"'+(c<16?\"0\":\"\")+c.toString(16)+'\"]');\n"
    "if(!a){if(!any)say(st,nav,e.key);return}\n"
    "e.preventDefault();location.href=a.href})})();\n";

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

std::string hex2(int code) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", code);
  return hex;
}

std::string full_title(const SiteText& site, std::string_view title) {
  if (title.empty() || title == site.document_title) return site.document_title;
  if (site.document_title.empty()) return std::string(title);
  return site.document_title + ": " + std::string(title);
}

// The page's head up to its last element: `extra` goes before its end.
std::string head(const SiteText& site, std::string_view title, std::string_view extra = "") {
  std::string out = "<!DOCTYPE html>\n<html lang=\"" + escape_html(site.lang) +
                    "\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
  out += escape_html(title);
  // The icon is empty and inline, so that no page asks the server for one.
  out += "</title>\n<link rel=\"icon\" href=\"data:,\">\n<link rel=\"stylesheet\" href=\"";
  out += kStyleName;
  out += "\">\n";
  out += extra;
  return out + "</head>\n<body>\n<main>\n";
}

// The attribute that marks the site's own words, which are English, on the
// page of a document in another language; "" on an English one.
std::string english(const SiteText& site) {
  std::string_view primary = std::string_view(site.lang).substr(0, site.lang.find('-'));
  bool en = primary.size() == 2 && (primary[0] | 0x20) == 'e' && (primary[1] | 0x20) == 'n';
  return en ? "" : " lang=\"en\"";
}

std::string link(std::string_view target, std::string_view words, std::string_view attributes = "") {
  std::string out = "<a ";
  out += attributes;
  out += "href=\"" + escape_html(target) + "\">" + escape_html(words) + "</a>";
  return out;
}

std::string heading(std::string_view words, bool shown) {
  return std::string(shown ? "<h1>" : "<h1 class=\"vh\">") + escape_html(words) + "</h1>\n";
}

// The heading of a page of the site's own: the document's title and the
// site's word for the page (`word`, or `alone` when the document has no
// title), the word marked as English on a page in another language.
std::string site_heading(const SiteText& site, std::string_view alone, std::string_view word) {
  std::string en = english(site);
  if (site.document_title.empty()) return "<h1" + en + ">" + escape_html(alone) + "</h1>\n";
  std::string shown = en.empty() ? escape_html(word) : "<span" + en + ">" + escape_html(word) + "</span>";
  return "<h1>" + escape_html(site.document_title) + ": " + shown + "</h1>\n";
}

const KeyLink* link_of(const PageText& page, int key) {
  for (const KeyLink& l : page.links) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

// The commands of a key wait, in the order the page lists them, each with
// its words there.
struct Command {
  int key;
  std::string words;
};

std::vector<Command> commands(const PageText& page) {
  const KeyLink* go_on = page.any_key ? link_of(page, 0x0D) : nullptr;
  std::vector<Command> out;
  if (page.any_key) {
    bool ends = go_on != nullptr && go_on->target == kEndPageName;
    if (go_on)
      out.push_back({0x0D, page.wait == Wait::kContinue ? "Next page (any key)"
                           : ends                       ? "End (any key)"
                                                        : "Up (any key)"});
    out.push_back({kKeyEscape, "End (Escape)"});
    return out;
  }
  const KeyLink* up = link_of(page, kUpKeyCode);
  out.push_back({kUpKeyCode, up && up->target == kEndPageName ? "End (z)" : "Up (z)"});
  out.push_back({kHelpKey, "Help (\\)"});
  if (page.wait == Wait::kPrompt) out.push_back({kCodeKey, page.show_code ? "Hide the code (?)" : "Show the code (?)"});
  out.push_back({kKeyEscape, "End (Escape)"});
  out.push_back({kQuitKey, "End (.)"});
  return out;
}

bool is_command(const std::vector<Command>& cmds, int key) {
  return std::any_of(cmds.begin(), cmds.end(), [key](const Command& c) { return c.key == key; });
}

// The choices the screen's rows offer among the page's keys, the commands
// among them: on a continue prompt or the help screen no row is one.
std::vector<ScreenChoice> row_choices(const PageText& page) {
  if (page.any_key) return {};
  std::vector<std::string> spellings;
  for (const KeyLink& l : page.links) spellings.push_back(key_spelling(l.key));
  std::vector<ChoiceKey> keys;
  for (std::size_t i = 0; i < page.links.size(); ++i) {
    if (!spellings[i].empty()) keys.push_back({page.links[i].key, spellings[i]});
  }
  return screen_choices(page.rows, keys);
}

std::string choice_words(const PageText& page, const ScreenChoice& c) {
  return page.rows[c.row].substr(c.at, c.end - c.at);
}

// A link of the navigation: its key and its words.
struct NavLink {
  const KeyLink* link;
  std::string words;
  bool command = false;  // named in the site's own words, not the document's
};

// The choices in the order their rows stand, each named by its own words;
// then the other keys that lead on, by key; then the commands.
std::vector<NavLink> nav_links(const PageText& page, const std::vector<ScreenChoice>& choices) {
  std::vector<Command> cmds = commands(page);
  std::vector<NavLink> out;
  std::vector<int> named;
  for (const ScreenChoice& c : choices) {
    if (is_command(cmds, c.key) || std::find(named.begin(), named.end(), c.key) != named.end()) continue;
    named.push_back(c.key);
    out.push_back({link_of(page, c.key), choice_words(page, c), false});
  }
  for (const KeyLink& l : page.links) {
    if (is_command(cmds, l.key) || std::find(named.begin(), named.end(), l.key) != named.end()) continue;
    out.push_back({&l, key_label(l.key) + (l.target == kEndPageName ? ": end" : ""), true});
  }
  for (const Command& c : cmds) {
    if (const KeyLink* l = link_of(page, c.key)) out.push_back({l, c.words, true});
  }
  return out;
}

// The screen: each choice's words a link where its key leads, kept from the
// accessibility tree, since the navigation holds the same link by the same name.
void append_screen(const PageText& page, const std::vector<ScreenChoice>& choices, std::string& out) {
  out += "<pre id=\"screen\">\n";
  auto next = choices.begin();
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    if (r > 0) out += "\n";
    const std::string& row = page.rows[r];
    std::size_t done = 0;
    for (; next != choices.end() && next->row == r; ++next) {
      out += escape_html(row.substr(done, next->at - done));
      out += link(link_of(page, next->key)->target, choice_words(page, *next), "aria-hidden=\"true\" tabindex=\"-1\" ");
      done = next->end;
    }
    out += escape_html(row.substr(done));
  }
  out += "</pre>\n";
}

void append_nav(const PageText& page, const std::vector<ScreenChoice>& choices, const SiteText& site,
                std::string& out) {
  std::string en = english(site);
  std::string commands_en = en.empty() ? "" : en.substr(1) + " ";
  out += "<nav id=\"keys\" aria-label=\"keys\"";
  if (page.any_key) out += " data-any";
  if (page.ends_on_dead_key) out += " data-top";
  out += ">";
  for (const NavLink& n : nav_links(page, choices)) {
    std::string attributes = "data-key=\"" + hex2(n.link->key) + "\" ";
    out += link(n.link->target, n.words, n.command ? attributes + commands_en : attributes);
  }
  if (page.ended) out += link(kFirstPageName, "Start again", commands_en);
  out += link(kContentsPageName, "Contents", commands_en);
  out += "</nav>\n";
}

std::string script_tag() {
  std::string out = "<script src=\"";
  out += kScriptName;
  return out + "\"></script>\n";
}

std::string tail() { return "</main>\n</body>\n</html>\n"; }

}  // namespace

std::string page_file_name(const WaitState& state) {
  std::string name =
      block_address(std::string_view(reinterpret_cast<const char*>(state.code.data()), state.code.size()));
  name += "_";
  name += block_address(std::string_view(reinterpret_cast<const char*>(&state.carried), 1));
  name += "_p" + std::to_string(state.page);
  name += "_c" + std::to_string(state.show_code);
  name += "_";
  name += kWaitNames[static_cast<int>(state.wait)];
  return name + ".html";
}

std::string address_page_name(std::string_view code) { return kAddressPrefix + block_address(code) + ".html"; }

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

std::string page_html(const PageText& page, const SiteText& site) {
  std::vector<ScreenChoice> choices = row_choices(page);
  std::string out = head(site, full_title(site, page.title), script_tag());
  out += heading(page.title.empty() ? site.document_title : page.title, false);
  append_screen(page, choices, out);
  // Where the program has ended no key is read, so no key is told of.
  if (!page.ended) out += "<p id=\"status\" role=\"status\"" + english(site) + "></p>\n";
  append_nav(page, choices, site, out);
  return out + tail();
}

std::string end_page_html(const SiteText& site) {
  std::string out = head(site, full_title(site, "the end"));
  out += site_heading(site, "The end", "the end");
  out += "<p" + english(site) + ">The document ends here. In a terminal, dotmenu would now close.</p>\n";
  out += "<nav id=\"keys\" aria-label=\"links\"" + english(site) + ">" + link(kFirstPageName, "Back to the start") +
         link(kContentsPageName, "Contents") + "</nav>\n";
  return out + tail();
}

std::string contents_html(const std::vector<ContentsEntry>& entries, const SiteText& site) {
  std::string out = head(site, full_title(site, "contents"));
  out += site_heading(site, "Contents", "contents");
  out += "<ul>\n";
  for (const ContentsEntry& e : entries) {
    out += "<li><a href=\"" + escape_html(e.target) + "\"><code>" + escape_html(e.code) + "</code> " +
           escape_html(e.title) + "</a></li>\n";
  }
  out +=
      "</ul>\n<nav id=\"keys\" aria-label=\"links\"" + english(site) + ">" + link(kFirstPageName, "Start") + "</nav>\n";
  return out + tail();
}

std::string not_found_html(const SiteText& site) {
  std::string out = head(site, full_title(site, "no such page"));
  out += "<div" + english(site) + ">\n" + heading("No such page", true);
  out += "<p>This site has no page of that name. The document begins at the start; the contents list its blocks.</p>\n";
  out += "<nav id=\"keys\" aria-label=\"links\">" + link(kFirstPageName, "Start") +
         link(kContentsPageName, "Contents") + "</nav>\n</div>\n";
  return out + tail();
}

std::string address_page_html(const std::string& target, const std::string& title, const SiteText& site) {
  std::string out = head(site, full_title(site, title),
                         "<meta http-equiv=\"refresh\" content=\"0; url=" + escape_html(target) + "\">\n");
  out += heading(title.empty() ? site.document_title : title, true);
  out += "<p" + english(site) + ">" + link(target, "Go to this block") + "</p>\n";
  return out + tail();
}

std::string style_sheet() { return style_text(); }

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
  return s + "\",R=" + web_key_rule_json() + ",\n" + kScriptTail;
}

}  // namespace dotmenu
