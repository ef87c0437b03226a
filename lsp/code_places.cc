#include "lsp/code_places.h"

#include <algorithm>
#include <bitset>

#include "browser/document.h"
#include "browser/navigation.h"
#include "check/row_checks.h"
#include "text/choice_row.h"

namespace dotmenu {

namespace {

// The dot lines of `role` whose text begins with `letter` after the ".".
template <typename Visit>
void for_each_dot(const Analysis& a, DotRole role, char letter, Visit&& visit) {
  for (const DotLine& dot : a.structure().dots) {
    if (dot.role != role || !dot.feed) continue;
    std::string_view text = a.lines().text(dot.line);
    if (text.size() > 1 && text[1] == letter) visit(*dot.feed);
  }
}

// The rows of block `b`'s text (after its header line) that offer `key`,
// among the keys that select a child there. A row of two columns
// ("  a  Breakfast      b  Dinner") offers the key of each: a later
// column counts on a line that is itself a choice row.
void add_rows(const Analysis& a, const AuthorBlock& b, const std::bitset<256>& keys, unsigned char key,
              std::vector<ByteSpan>& out) {
  for (std::size_t line = b.header + 1; line <= a.last_line_of(b); ++line) {
    std::string_view text = a.lines().text(line);
    ChoiceRow row = find_choice_row_in_line(text, keys);
    if (row.key == kNoChoiceRow) continue;
    std::size_t start = a.lines().start(line);
    if (row.key == key) out.push_back({start + row.at, start + row.at + row.length});
    for (const RowEntry& e : row_entries(text)) {
      if (!e.first && e.key == key) out.push_back({start + e.at, start + e.at + 1});
    }
  }
}

}  // namespace

std::vector<std::size_t> choice_lines_giving(const Analysis& a, std::string_view prefix) {
  std::vector<std::size_t> out;
  for_each_dot(a, DotRole::kChoice, kChoiceLetter, [&](std::size_t feed) {
    if (a.child_prefix_at(feed) == prefix) out.push_back(feed);
  });
  return out;
}

std::vector<std::size_t> up_lines_naming(const Analysis& a, std::string_view code) {
  std::vector<std::size_t> out;
  for_each_dot(a, DotRole::kUp, kUpLetter, [&](std::size_t feed) {
    Step up = a.up_step_at(feed);
    if (up.kind == StepKind::kCode && up.code == code) out.push_back(feed);
  });
  return out;
}

std::vector<ByteSpan> rows_offering(const Analysis& a, std::string_view code) {
  std::vector<ByteSpan> out;
  if (code.size() != kCodeBytes) return out;
  std::string_view prefix = code.substr(0, kChildPrefixBytes);
  // Every parent that this prefix gives children offers the same keys.
  std::bitset<256> keys;
  for (const auto& [key, feed] : a.children(prefix)) keys.set(key);
  unsigned char key = static_cast<unsigned char>(code.back());
  if (!keys.test(key)) return out;
  a.for_each_shown_block([&](const AuthorBlock& b, const WalkedBlock& w) {
    if (w.down.kind == StepKind::kCode && w.down.code == prefix) add_rows(a, b, keys, key, out);
  });
  return out;
}

// The `bytes` bytes from `from` on the dot line whose line feed is at
// `feed`, cut at the end of the line when it is shorter.
ByteSpan on_line(const Analysis& a, std::size_t feed, std::size_t from, std::size_t bytes) {
  std::size_t line = a.line_of_feed(feed);
  std::size_t end = a.lines().start(line) + a.lines().text(line).size();
  return {std::min(from, end), std::min(from + bytes, end)};
}

std::vector<OfferedRow> offered_rows(const Analysis& a) {
  std::vector<OfferedRow> out;
  a.for_each_shown_block([&](const AuthorBlock& b, const WalkedBlock& w) {
    if (w.down.kind != StepKind::kCode) return;
    std::vector<std::pair<unsigned char, std::size_t>> children = a.children(w.down.code);
    std::bitset<256> keys;
    for (const auto& [key, feed] : children) keys.set(key);
    for (std::size_t line = b.header + 1; line <= a.last_line_of(b); ++line) {
      ChoiceRow row = find_choice_row_in_line(a.lines().text(line), keys);
      if (row.key == kNoChoiceRow) continue;
      std::size_t start = a.lines().start(line);
      auto add = [&](int key, std::size_t at, std::size_t length) {
        auto child = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.first == key; });
        out.push_back({line, {start + at, start + at + length}, w.down.code + static_cast<char>(key), child->second});
      };
      add(row.key, row.at, row.length);
      for (const RowEntry& e : row_entries(a.lines().text(line))) {
        if (!e.first && keys.test(e.key)) add(e.key, e.at, 1);
      }
    }
  });
  return out;
}

std::vector<CodePlace> places_of_stem(const Analysis& a, std::string_view prefix) {
  std::vector<CodePlace> out;
  for (std::size_t feed : choice_lines_giving(a, prefix)) {
    out.push_back({CodePlaceKind::kChoiceLine, feed, on_line(a, feed, feed + kChoiceStemFromFeed, kStemBytes)});
  }
  return out;
}

std::vector<CodePlace> places_of_code(const Analysis& a, std::string_view code) {
  std::vector<CodePlace> out;
  std::optional<std::size_t> header = a.find(code);
  if (!header || a.walk().block_at(*header) == nullptr) return out;
  out.push_back({CodePlaceKind::kHeader, *header, on_line(a, *header, *header + kHeaderCodeFromFeed, kCodeBytes)});
  for (const CodePlace& stem : places_of_stem(a, code.substr(0, kChildPrefixBytes))) out.push_back(stem);
  for (const ByteSpan& row : rows_offering(a, code)) out.push_back({CodePlaceKind::kRow, *header, row});
  for (std::size_t feed : up_lines_naming(a, code)) {
    out.push_back({CodePlaceKind::kUpLine, feed, on_line(a, feed, feed + kUpCodeFromFeed, kCodeBytes)});
  }
  return out;
}

}  // namespace dotmenu
