#include "lsp/hover.h"

#include <algorithm>

#include "browser/prompt.h"
#include "lsp/places.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// A fence longer than any run of backticks in `text`, so that no row can close it.
std::string fence_for(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return std::string(std::max<std::size_t>(3, longest + 1), '`');
}

// `text` in a code span of its own, whatever backticks it holds.
std::string code_span(const std::string& text) {
  std::string ticks = fence_for(text).substr(2);
  return ticks + " " + text + " " + ticks;
}

std::string screen_block(const std::vector<std::string>& rows) {
  std::string body;
  for (const std::string& r : rows) body += r + "\n";
  std::string fence = fence_for(body);
  return fence + "text\n" + body + fence + "\n";
}

std::string block_line(const Analysis& a, const std::string& code, std::size_t feed) {
  std::string title = block_title(a, feed);
  return code_span(escaped(code)) + (title.empty() ? "" : " " + title);
}

std::string markdown(const OpenDocument& d, const Place& p) {
  const Analysis& a = *d.analysis;
  switch (p.kind) {
    case PlaceKind::kHeader:
      return screen_block(a.first_screen(p.feed));
    case PlaceKind::kChoiceRow:
      return "key " + code_span(key_typed(static_cast<unsigned char>(p.code.back()))) + " leads to " +
             block_line(a, p.code, p.feed) + "\n\n" + screen_block(a.first_screen(p.feed));
    case PlaceKind::kChoice: {
      auto children = a.children(p.prefix);
      if (children.empty())
        return "stem " + code_span(escaped(p.prefix.substr(1))) + ": no block has a code that begins " +
               code_span(escaped(p.prefix));
      std::string out = "stem " + code_span(escaped(p.prefix.substr(1))) + ":\n\n";
      for (const auto& [key, feed] : children) {
        out += "- key " + code_span(key_typed(static_cast<unsigned char>(key))) + ": " +
               block_line(a, p.prefix + static_cast<char>(key), feed) + "\n";
      }
      return out;
    }
    case PlaceKind::kUp: {
      Step up = a.up_step_at(p.feed);
      if (up.kind != StepKind::kCode) return "z ends dotmenu here";
      std::optional<std::size_t> feed = a.find(up.code);
      if (!feed) return "z looks for block " + code_span(escaped(up.code)) + ", which is not in the document";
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
  if (p.kind == PlaceKind::kNone) return nullptr;
  std::size_t start = d.analysis->lines().start(p.line);
  Json range = range_json(*d.positions, start, start + d.analysis->lines().text(p.line).size());
  return {{"contents", {{"kind", "markdown"}, {"value", markdown(d, p)}}}, {"range", range}};
}

}  // namespace dotmenu
