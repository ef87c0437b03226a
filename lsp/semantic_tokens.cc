#include "lsp/semantic_tokens.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "browser/document.h"
#include "browser/navigation.h"
#include "lsp/code_places.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// The token types, in the legend's order: the standard names, so that an
// editor colours them with its theme and no set-up.
enum TokenType { kNamespace, kClass, kEnumMember, kKeyword, kString, kComment };
constexpr const char* kTokenTypes[] = {"namespace", "class", "enumMember", "keyword", "string", "comment"};
// The one modifier: a header line declares its block's code.
constexpr int kDeclaration = 1 << 0;
constexpr const char* kTokenModifiers[] = {"declaration"};

struct Token {
  std::size_t from, to;  // bytes of the text, on one line
  int type;
  int modifiers = 0;
};

// The tokens of the header line `line`: its ".", its code and its title.
void header_tokens(const Analysis& a, std::size_t line, std::vector<Token>& out) {
  std::size_t start = a.lines().start(line);
  std::string_view text = a.lines().text(line);
  std::size_t code_end = std::min(text.size(), kDotAndCodeBytes);
  out.push_back({start, start + 1, kKeyword});
  if (code_end > 1) out.push_back({start + 1, start + code_end, kClass, kDeclaration});
  std::string_view title = trimmed(text.substr(code_end));
  if (!title.empty()) {
    std::size_t at = start + static_cast<std::size_t>(title.data() - text.data());
    out.push_back({at, at + title.size(), kString});
  }
}

// ".y" and its stem, or ".z" and its code (the top marker a keyword).
void step_line_tokens(const Analysis& a, const DotLine& dot, std::vector<Token>& out) {
  std::size_t start = a.lines().start(dot.line);
  std::size_t end = start + a.lines().text(dot.line).size();
  std::size_t name = start + kDotAndLetter;
  out.push_back({start, name, kKeyword});
  if (name >= end) return;
  if (dot.role == DotRole::kChoice) return out.push_back({name, std::min(end, name + kStemBytes), kNamespace});
  bool top = a.up_step_at(*dot.feed).kind == StepKind::kTopMarker;
  out.push_back({name, std::min(end, name + kCodeBytes), top ? kKeyword : kClass});
}

void dot_line_tokens(const Analysis& a, std::vector<Token>& out) {
  for (const DotLine& dot : a.structure().dots) {
    std::string_view text = a.lines().text(dot.line);
    char letter = text.size() > 1 ? text[1] : 0;
    if (dot.role == DotRole::kHeader) {
      header_tokens(a, dot.line, out);
    } else if (dot.feed && ((dot.role == DotRole::kChoice && letter == kChoiceLetter) ||
                            (dot.role == DotRole::kUp && letter == kUpLetter))) {
      step_line_tokens(a, dot, out);
    }
  }
}

// The bytes some page of a block shows, merged, in order.
std::vector<ByteSpan> shown_spans(const Analysis& a) {
  std::vector<ByteSpan> spans;
  a.for_each_shown_block([&](const AuthorBlock&, const WalkedBlock& w) {
    for (const Page& p : a.walk().pages(w)) spans.push_back({p.start, p.end});
  });
  std::sort(spans.begin(), spans.end(), [](const ByteSpan& x, const ByteSpan& y) { return x.from < y.from; });
  std::vector<ByteSpan> merged;
  for (const ByteSpan& s : spans) {
    if (!merged.empty() && s.from <= merged.back().to) {
      merged.back().to = std::max(merged.back().to, s.to);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// Every line of text (no header, choice or up line) that no page shows,
// and every line from the end marker on.
void unshown_tokens(const Analysis& a, std::vector<Token>& out) {
  std::vector<ByteSpan> shown = shown_spans(a);
  auto next = shown.begin();
  for (std::size_t line = 1; line <= a.lines().count(); ++line) {
    std::size_t from = a.lines().start(line);
    std::size_t to = from + a.lines().text(line).size();
    const DotLine* dot = a.structure().dot_at(line);
    if (to == from || (dot != nullptr && dot->role != DotRole::kText)) continue;
    while (next != shown.end() && next->to <= from) ++next;
    bool seen = next != shown.end() && next->from <= to;
    if (!seen) out.push_back({from, to, kComment});
  }
  std::string_view text = a.text();
  for (std::size_t from = a.browsed().size(); from < text.size();) {
    std::size_t feed = std::min(text.find('\n', from), text.size());
    std::size_t to = feed > from && text[feed - 1] == '\r' ? feed - 1 : feed;
    if (to > from) out.push_back({from, to, kComment});
    from = feed + 1;
  }
}

std::vector<Token> tokens_of(const Analysis& a) {
  std::vector<Token> out;
  if (a.too_big()) return out;
  dot_line_tokens(a, out);
  for (const OfferedRow& row : offered_rows(a)) out.push_back({row.key.from, row.key.to, kEnumMember});
  unshown_tokens(a, out);
  std::sort(out.begin(), out.end(), [](const Token& x, const Token& y) { return x.from < y.from; });
  return out;
}

// The tokens that start on lines `first` to `last`, in the protocol's
// relative form: line and start as differences from the token before.
Json encoded(const OpenDocument& d, const std::vector<Token>& tokens, std::size_t first, std::size_t last) {
  Json data = Json::array();
  Position before;
  for (const Token& t : tokens) {
    Position p = d.positions->at(t.from);
    if (p.line < first || p.line > last) continue;
    Position e = d.positions->at(t.to);
    std::size_t end = e.line == p.line ? e.character : d.positions->at(d.positions->line_end(p.line)).character;
    if (end <= p.character) continue;
    data.push_back(p.line - before.line);
    data.push_back(p.line == before.line ? p.character - before.character : p.character);
    data.push_back(end - p.character);
    data.push_back(t.type);
    data.push_back(t.modifiers);
    before = p;
  }
  return {{"data", std::move(data)}};
}

}  // namespace

Json semantic_tokens_legend() {
  return {{"tokenTypes", Json(kTokenTypes)}, {"tokenModifiers", Json(kTokenModifiers)}};
}

Json semantic_tokens_full(const OpenDocument& d, const std::string&, const Json&) {
  return encoded(d, tokens_of(*d.analysis), 0, std::numeric_limits<std::size_t>::max());
}

Json semantic_tokens_range(const OpenDocument& d, const std::string&, const Json& params) {
  auto range = params.find("range");
  if (range == params.end() || !range->is_object()) throw RequestError{kInvalidParams, "no range"};
  std::size_t first = position_param({{"position", range->value("start", Json::object())}}).line;
  std::size_t last = position_param({{"position", range->value("end", Json::object())}}).line;
  return encoded(d, tokens_of(*d.analysis), first, last);
}

}  // namespace dotmenu
