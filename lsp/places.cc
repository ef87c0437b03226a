/*
 * Turns an editor position into what stands there, then into the code or child prefix it names.
 * place_at() finds the line and tries it as a dot line first, then as a choice row of the block
 * holding it; named_at() takes the resulting Place and, where the target may be absent, looks it
 * up. The remaining functions go from a line feed's offset back to protocol ranges and titles.
 */
#include "lsp/places.h"

#include <bitset>

#include "browser/document.h"
#include "browser/prompt.h"
#include "check/row_checks.h"
#include "text/choice_row.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

Place dot_place(const Analysis& a, const DotLine& dot, std::size_t offset) {
  Place p;
  p.line = dot.line;
  p.feed = *dot.feed;
  p.offset = offset;
  std::string_view text = a.lines().text(dot.line);
  // A choice or up line needs both its letter and its role; where they disagree the place stays
  // kNone, and place_at() goes on to try the line as a row.
  if (text.size() > 1 && text[1] == kChoiceLetter && dot.role == DotRole::kChoice) {
    p.kind = PlaceKind::kChoice;
    p.prefix = a.child_prefix_at(p.feed);
  } else if (text.size() > 1 && text[1] == kUpLetter && dot.role == DotRole::kUp) {
    p.kind = PlaceKind::kUp;
  } else if (dot.role == DotRole::kHeader) {
    p.kind = PlaceKind::kHeader;
    p.code = std::string(text.substr(1, kCodeBytes));
  }
  return p;
}

Place row_place(const Analysis& a, std::size_t line, std::size_t offset) {
  Place p;
  const AuthorBlock* b = a.block_holding(line);
  if (b == nullptr || !b->feed || line == b->header) return p;
  BlockChildren children = children_of(a, *b->feed);
  std::bitset<256> keys;
  for (const auto& [key, feed] : children.children) keys.set(static_cast<std::size_t>(key));
  std::string_view text = a.lines().text(line);
  ChoiceRow row = find_choice_row_in_line(text, keys);
  if (row.key == kNoChoiceRow) return p;
  // On a row of two columns, the column the position stands in.
  std::size_t start = a.lines().start(line);
  // With a second key at byte 40 of the line, byte 39 keeps the first column and byte 40 takes the
  // second. Keys that select no child are passed over.
  for (const RowEntry& e : row_entries(text)) {
    if (!e.first && keys.test(e.key) && start + e.at <= offset) {
      row.key = e.key;
      row.at = e.at;
    }
  }
  p.kind = PlaceKind::kChoiceRow;
  p.line = line;
  p.offset = offset;
  p.code = children.prefix + static_cast<char>(row.key);
  p.row_key_at = start + row.at;
  // The feed kept here is the child's, not one in front of the row's own line.
  for (const auto& [key, feed] : children.children) {
    if (key == row.key) p.feed = feed;
  }
  return p;
}

}  // namespace

BlockChildren children_of(const Analysis& a, std::size_t feed) {
  BlockChildren c;
  c.prefix = a.block_prefix(feed);
  if (!c.prefix.empty()) c.children = a.children(c.prefix);
  return c;
}

Place place_at(const OpenDocument& d, const Json& params) {
  const Analysis& a = *d.analysis;
  std::optional<std::size_t> offset = d.positions->offset_of(position_param(params));
  // An offset equal to the size passes, so the line number is checked again below.
  if (!offset || a.too_big() || *offset > a.browsed().size() || a.lines().count() == 0) return {};
  std::size_t line = a.lines().number_at(*offset);
  if (line > a.lines().count()) return {};
  const DotLine* dot = a.structure().dot_at(line);
  if (dot != nullptr && dot->feed) {
    Place p = dot_place(a, *dot, *offset);
    if (p.kind != PlaceKind::kNone) return p;
  }
  return row_place(a, line, *offset);
}

Named named_at(const Analysis& a, const Place& p) {
  switch (p.kind) {
    case PlaceKind::kHeader:
      // When two headers share a code, the one the search does not find names nothing.
      if (a.find(p.code) == p.feed) return {Named::kCode, p.code};
      break;
    case PlaceKind::kChoiceRow:
      return {Named::kCode, p.code};
    case PlaceKind::kUp: {
      Step up = a.up_step_at(p.feed);
      if (up.kind == StepKind::kCode && a.find(up.code)) return {Named::kCode, up.code};
      break;
    }
    case PlaceKind::kChoice:
      if (!p.prefix.empty()) return {Named::kStem, p.prefix};
      break;
    case PlaceKind::kNone:
      break;
  }
  return {};
}

Json dot_line_range(const OpenDocument& d, std::size_t feed) {
  const Analysis& a = *d.analysis;
  std::size_t line = a.line_of_feed(feed);
  std::size_t from = feed + 1;
  return range_json(*d.positions, from, from + a.lines().text(line).size());
}

Json header_location(const OpenDocument& d, const std::string& uri, std::size_t feed) {
  std::size_t from = feed + 1;
  // A code cut short by the end of the text ends the range there.
  std::size_t to = std::min(from + kDotAndCodeBytes, d.analysis->browsed().size());
  return {{"uri", uri}, {"range", range_json(*d.positions, from, to)}};
}

std::string block_title(const Analysis& a, std::size_t feed) { return shown(a.title_of(feed), a.utf8()); }

}  // namespace dotmenu
