#include "check/row_checks.h"

#include <algorithm>
#include <bitset>
#include <string>

#include "browser/document.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The entry whose key is the byte at `at`: a byte that is no blank, one
// blank or more, then a byte that is none; nullopt for anything else.
std::optional<RowEntry> entry_at(std::string_view line, std::size_t at, bool first) {
  if (at + 2 >= line.size() || is_blank(line[at]) || !is_blank(line[at + 1])) return std::nullopt;
  std::size_t words = at + 1;
  while (words < line.size() && is_blank(line[words])) ++words;
  if (words == line.size()) return std::nullopt;
  RowEntry e;
  e.at = at;
  e.key = static_cast<unsigned char>(line[at]);
  e.indent = first ? line.substr(0, at) : std::string_view();
  e.gap = line.substr(at + 1, words - at - 1);
  e.words = line.substr(words);
  e.first = first;
  return e;
}

// Where a later column may begin: after two blanks, or a tab.
bool opens_column(std::string_view line, std::size_t at) {
  return at >= 1 && !is_blank(line[at]) &&
         (line[at - 1] == '\t' || (at >= 2 && line[at - 1] == ' ' && is_blank(line[at - 2])));
}

// The lines of the text that block `b` shows, after its header line.
struct ShownRow {
  std::size_t line;
  std::string_view text;
};

std::vector<ShownRow> shown_rows(const Source& s, const WalkedBlock& b) {
  std::vector<ShownRow> rows;
  std::size_t end = std::min(b.shown_end, s.text.size());
  for (std::size_t n = s.line_of_feed(b.feed) + 1; n <= s.lines.count() && s.lines.start(n) < end; ++n) {
    std::string_view text = s.lines.text(n);
    rows.push_back({n, text.substr(0, std::min(text.size(), end - s.lines.start(n)))});
  }
  return rows;
}

}  // namespace

std::vector<RowEntry> row_entries(std::string_view line) {
  std::vector<RowEntry> out;
  std::size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  bool first = true;
  for (; at < line.size(); ++at) {
    if (!first && !opens_column(line, at)) continue;
    if (std::optional<RowEntry> e = entry_at(line, at, first)) {
      if (!out.empty()) {
        // The words of the entry before end where this one begins.
        RowEntry& last = out.back();
        std::size_t end = at - (last.words.data() - line.data());
        while (end > 0 && is_blank(last.words[end - 1])) --end;
        last.words = last.words.substr(0, end);
      }
      out.push_back(*e);
    }
    first = false;
  }
  for (RowEntry& e : out) {
    while (!e.words.empty() && (is_blank(e.words.back()) || e.words.back() == '\r')) e.words.remove_suffix(1);
  }
  return out;
}

bool same_shape(const RowEntry& a, const RowEntry& b) {
  if (a.first != b.first || a.gap != b.gap) return false;
  return a.first ? a.indent == b.indent : a.at == b.at;
}

ReportList check_rows(const Source& source, const Walk& walk) {
  ReportList out;
  for (const AuthorBlock& author : source.structure.blocks) {
    std::optional<std::size_t> own = source.own_feed(author);
    const WalkedBlock* walked = own ? walk.block_at(*own) : nullptr;
    if (walked == nullptr || walked->down.kind != StepKind::kCode) continue;
    const WalkedBlock& b = *walked;
    std::bitset<256> selects;
    for (const auto& [key, feed] : walk.children(b.down.code)) selects.set(key);
    struct Found {
      std::size_t line;
      RowEntry entry;
    };
    std::vector<Found> entries;
    for (const ShownRow& row : shown_rows(source, b)) {
      for (const RowEntry& e : row_entries(row.text)) entries.push_back({row.line, e});
    }
    // The shapes of the entries whose key selects a child here. A line that
    // begins with a key and one space, with no blank before, reads as prose
    // as much as a row ("a page at a time", "I think so"), so that shape is
    // never taken for the block's rows.
    std::vector<RowEntry> menu;
    for (const Found& f : entries) {
      bool prose = f.entry.first && f.entry.indent.empty() && f.entry.gap == " ";
      if (selects.test(f.entry.key) && !prose) menu.push_back(f.entry);
    }
    if (menu.empty()) continue;
    for (const Found& f : entries) {
      if (selects.test(f.entry.key) || command_key_of(f.entry.key) != nullptr) continue;
      if (std::none_of(menu.begin(), menu.end(), [&](const RowEntry& m) { return same_shape(m, f.entry); })) continue;
      std::string key(1, static_cast<char>(f.entry.key));
      out.add(f.line, Fault::kRowKeySelectsNothing, {quoted(key), quoted(b.down.code + key)},
              f.entry.at + kLineColumn);
    }
  }
  return out;
}

}  // namespace dotmenu
