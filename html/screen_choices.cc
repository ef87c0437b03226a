#include "html/screen_choices.h"

#include <string_view>

namespace dotmenu {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The key whose spelling stands at `at` in `row` followed by a blank, or kNoChoiceRow.
int key_at(std::string_view row, std::size_t at, std::span<const ChoiceKey> keys) {
  for (const ChoiceKey& k : keys) {
    std::size_t end = at + k.spelling.size();
    if (!k.spelling.empty() && row.substr(at).starts_with(k.spelling) && end < row.size() && is_blank(row[end])) {
      return k.key;
    }
  }
  return kNoChoiceRow;
}

std::size_t trimmed_end(std::string_view row, std::size_t end) {
  while (end > 0 && is_blank(row[end - 1])) --end;
  return end;
}

// The length of the spelling of `key` among `keys`.
std::size_t spelling_length(int key, std::span<const ChoiceKey> keys) {
  for (const ChoiceKey& k : keys) {
    if (k.key == key) return k.spelling.size();
  }
  return 1;
}

// The columns of a choice row whose first key stands at `first`: a column
// begins only after the words of the one before.
void add_columns(std::string_view row, std::size_t r, ChoiceRow first, std::span<const ChoiceKey> keys,
                 std::vector<ScreenChoice>& out) {
  ScreenChoice c{first.key, r, first.at, row.size()};
  bool words = false;
  for (std::size_t at = first.at + first.length + 1; at < row.size(); ++at) {
    if (is_blank(row[at])) continue;
    int key = words && is_blank(row[at - 1]) && is_blank(row[at - 2]) ? key_at(row, at, keys) : kNoChoiceRow;
    if (key == kNoChoiceRow) {
      words = true;
      continue;
    }
    c.end = trimmed_end(row, at);
    out.push_back(c);
    c = {key, r, at, row.size()};
    words = false;
    at += spelling_length(key, keys);
  }
  c.end = trimmed_end(row, row.size());
  out.push_back(c);
}

}  // namespace

std::vector<ScreenChoice> screen_choices(const std::vector<std::string>& rows, std::span<const ChoiceKey> keys) {
  std::vector<ScreenChoice> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ChoiceRow first = find_choice_row(rows[r], keys);
    if (first.key != kNoChoiceRow) add_columns(rows[r], r, first, keys, out);
  }
  return out;
}

}  // namespace dotmenu
