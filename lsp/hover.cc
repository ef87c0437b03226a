#include "lsp/hover.h"

#include <algorithm>
#include <cctype>

#include "browser/prompt.h"
#include "lsp/places.h"
#include "text/shown.h"

namespace dotmenu {

namespace {


// The longest run of backticks in `text`.
std::size_t longest_backticks(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// `text` in a code span of its own, whatever backticks it holds: the span's
// ticks are one more than its longest run, and the blanks inside them, which
// markdown takes away, keep a backtick at either end from joining them.
std::string code_span(const std::string& text) {
  std::string ticks(longest_backticks(text) + 1, '`');
  return ticks + " " + text + " " + ticks;
}

// `text` (a title) with every ASCII punctuation character escaped, so that
// markdown shows it as it stands ("*stars*" is no emphasis, "<b>" no tag).
std::string markdown_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::ispunct(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) out += '\\';
    out += c;
  }
  return out;
}

// The key that selects a child, as it is typed, in a code span: a printable
// one as it stands (? twice, as it must be typed), any other by its escape.
std::string key_of(unsigned char key) {
  if (key <= ' ' || key >= 0x7F) return code_span(key_typed(key));
  return code_span(std::string(key == kCodeKey ? 2 : 1, static_cast<char>(key)));
}

// A code or stem as the browser shows it, in a code span.
std::string code_of(const Analysis& a, const std::string& code) { return code_span(shown(code, a.utf8())); }

// A fence longer than any run of backticks in `text`, so that no row can close it.
std::string fence_for(const std::string& text) {
  return std::string(std::max<std::size_t>(3, longest_backticks(text) + 1), '`');
}

std::string screen_block(const std::vector<std::string>& rows) {
  std::string body;
  // Each row gets its own line feed, so the closing fence starts a line even after the last row.
  for (const std::string& r : rows) body += r + "\n";
  std::string fence = fence_for(body);
  return fence + "text\n" + body + fence + "\n";
}

std::string block_line(const Analysis& a, const std::string& code, std::size_t feed) {
  std::string title = block_title(a, feed);
  return code_of(a, code) + (title.empty() ? "" : " " + markdown_escaped(title));
}

std::string markdown(const OpenDocument& d, const Place& p) {
  const Analysis& a = *d.analysis;
  switch (p.kind) {
    case PlaceKind::kHeader:
      return screen_block(a.first_screen(p.feed));
    case PlaceKind::kChoiceRow:
      return "key " + key_of(static_cast<unsigned char>(p.code.back())) + " leads to " +
             block_line(a, p.code, p.feed) + "\n\n" + screen_block(a.first_screen(p.feed));
    case PlaceKind::kChoice: {
      auto children = a.codes_with_prefix(p.prefix);
      if (children.empty())
        return "stem " + code_of(a, p.prefix.substr(1)) + ": no block has a code that begins " +
               code_of(a, p.prefix);
      std::string out = "stem " + code_of(a, p.prefix.substr(1)) + ":\n\n";
      for (const auto& [key, feed] : children) {
        out += "- key " + key_of(static_cast<unsigned char>(key)) + ": " +
               block_line(a, p.prefix + static_cast<char>(key), feed) + "\n";
      }
      return out;
    }
    case PlaceKind::kUp: {
      Step up = a.up_step_at(p.feed);
      if (up.kind != StepKind::kCode) return "z ends dotmenu here";
      std::optional<std::size_t> feed = a.find(up.code);
      if (!feed) return "z looks for block " + code_of(a, up.code) + ", which is not in the document";
      return "z goes to " + block_line(a, up.code, *feed);
    }
    case PlaceKind::kNone:
      break;
  }
  return "";
}

}  // namespace

Json hover(const OpenDocument& d, const std::string&, const Json& params) {
  Place p = place_at(d, params);
  // Here nullptr becomes a JSON null, the protocol's answer for no hover.
  if (p.kind == PlaceKind::kNone) return nullptr;
  std::size_t start = d.analysis->lines().start(p.line);
  Json range = range_json(*d.positions, start, start + d.analysis->lines().text(p.line).size());
  return {{"contents", {{"kind", "markdown"}, {"value", markdown(d, p)}}}, {"range", range}};
}

}  // namespace dotmenu
