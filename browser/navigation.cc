#include "browser/navigation.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "browser/scan.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// Moves a position back by `reach`, but never before the first byte.
std::size_t reach_back(std::size_t pos, std::size_t reach) { return pos - std::min(pos, reach); }

// The line feed of the first dot line with `letter` after its "." whose line
// feed lies after `from`, with no end marker from `from` up to it.
std::size_t dot_line_after(const DocumentBytes& doc, std::size_t from, char letter) {
  if (doc[from] == kEndMarker) return kNoDotLine;
  const char opening[] = {kConfigChars[kLineFeed], kConfigChars[kMarker], letter};
  std::size_t p = next_dot_line_or_end(doc, from + 1, std::string_view(opening, sizeof opening));
  return doc[p] == kEndMarker ? kNoDotLine : p;
}

}  // namespace

// The down step reaches seven bytes back so that it still meets this block's
// choice line when the display stopped a byte or two short of it; the up step
// five, so that it meets this block's own up line again after a recovery
// restored a position on that line's ".". Each scan looks one byte ahead.
std::size_t down_step_line(const DocumentBytes& document, std::size_t text_pos) {
  return dot_line_after(document, reach_back(text_pos, kDownReach), kChoiceLetter);
}

std::size_t up_step_line(const DocumentBytes& document, std::size_t text_pos) {
  return dot_line_after(document, reach_back(text_pos, kUpReach), kUpLetter);
}

bool is_top_marker(const DocumentBytes& document, std::size_t feed) {
  return std::memcmp(document.data() + feed + 1, kTopMarker, sizeof kTopMarker - 1) == 0;
}

std::size_t down_step_from(std::size_t feed) { return feed - 1 + kDownReach; }

std::size_t up_step_from(std::size_t feed) { return feed - 1 + kUpReach; }

void find_block(Browser& b) {
  // A match lies wholly before the end marker, so a key that holds 0x1A
  // (copied from a line at the very end) never matches behind it.
  std::string_view key(reinterpret_cast<const char*>(b.search_key.data()) + kSearchKeyLineFeed, kHeaderBytes);
  std::size_t p = next_dot_line_or_end(b.document, 0, key);
  b.code_missing = b.document[p] == kEndMarker ? 1 : 0;
  if (b.code_missing == 0) b.text_pos = p;
}

void find_choice_line(Browser& b) {
  std::size_t line = dot_line_after(b.document, b.text_pos, kChoiceLetter);
  if (line == kNoDotLine) fatal(b, "cant find .y code", "");
  b.text_pos = line;
}

void find_up_line(Browser& b) {
  std::size_t line = dot_line_after(b.document, b.text_pos, kUpLetter);
  if (line == kNoDotLine) fatal(b, "cant find code", "\n.zzz");
  // The top marker counts only on the first up line the scan meets.
  if (is_top_marker(b.document, line)) b.console.exit_program(0);
  b.text_pos = line;
}

void take_code(Browser& b) {
  for (std::size_t i = kSearchKeyCode; i <= kSearchKeyCarried; ++i) b.search_key[i] = b.document[b.text_pos + i];
}

void step_down(Browser& b, unsigned char letter) {
  b.text_pos = reach_back(b.text_pos, kDownReach);
  find_choice_line(b);
  take_code(b);
  b.search_key[kSearchKeyLetter] = letter;
  b.search_key[kSearchKeyFiller] = kConfigChars[kFillerLetter];
}

void step_up(Browser& b) {
  b.text_pos = reach_back(b.text_pos, kUpReach);
  find_up_line(b);
  b.text_pos += 1;  // onto the up line's "."
  take_code(b);
}

}  // namespace dotmenu
