/*
 * Both searches skip leading blanks, then accept a key only if a blank follows it; they differ in
 * matching spellings or a single byte.
 */
#include "text/choice_row.h"

namespace dotmenu {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t first_non_blank(std::string_view row) {
  std::size_t at = 0;
  while (at < row.size() && is_blank(row[at])) ++at;
  return at;
}

// The row's end does not count as a blank, so "a" alone offers no child while "a " does.
bool blank_after(std::string_view row, std::size_t end) { return end < row.size() && is_blank(row[end]); }

}  // namespace

ChoiceRow find_choice_row(std::string_view row, std::span<const ChoiceKey> keys) {
  std::size_t at = first_non_blank(row);
  std::string_view rest = row.substr(at);
  for (const ChoiceKey& k : keys) {
    if (k.spelling.empty() || !rest.starts_with(k.spelling)) continue;
    // A failed blank test moves on to the next key, whose longer spelling may still match.
    if (blank_after(row, at + k.spelling.size())) return {k.key, at, k.spelling.size()};
  }
  return {};
}

ChoiceRow find_choice_row_in_line(std::string_view line, const std::bitset<256>& keys) {
  std::size_t at = first_non_blank(line);
  if (at >= line.size() || !blank_after(line, at + 1)) return {};
  unsigned char key = static_cast<unsigned char>(line[at]);
  if (!keys.test(key)) return {};
  return {key, at, 1};
}

}  // namespace dotmenu
