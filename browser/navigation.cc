#include "browser/navigation.h"

#include <algorithm>
#include <string_view>

#include "browser/document.h"
#include "browser/scan.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// A header line presents line feed, "." and five code bytes to the search.
constexpr std::size_t kHeaderBytes = 7;
// The down step starts seven bytes back so that it still meets this block's
// choice line when the display stopped a byte or two short of it.
constexpr std::size_t kDownReach = 7;
// The up step starts five bytes back so that it meets this block's own up
// line again after a recovery restored a position on that line's ".".
constexpr std::size_t kUpReach = 5;

constexpr unsigned char kChoiceLetter = 'y';
constexpr unsigned char kUpLetter = 'z';

// Moves `text_pos` back by `reach`, but never before the first byte.
void step_back(Browser& b, std::size_t reach) { b.text_pos -= std::min(b.text_pos, reach); }

// What `dot_line_after` returns when an end marker comes first.
constexpr std::size_t kNoDotLine = static_cast<std::size_t>(-1);

// The line feed of the first dot line with `letter` after its "." whose line
// feed lies after `text_pos`, with no end marker from `text_pos` up to it.
std::size_t dot_line_after(const Browser& b, unsigned char letter) {
  if (b.document[b.text_pos] == kEndMarker) return kNoDotLine;
  const char opening[] = {kConfigChars[kLineFeed], kConfigChars[kMarker], static_cast<char>(letter)};
  std::size_t p = next_dot_line_or_end(b.document, b.text_pos + 1, std::string_view(opening, sizeof opening));
  return b.document[p] == kEndMarker ? kNoDotLine : p;
}

}  // namespace

void find_block(Browser& b) {
  // A match lies wholly before the end marker, so a key that holds 0x1A
  // (copied from a line at the very end) never matches behind it.
  std::string_view key(reinterpret_cast<const char*>(b.search_key.data()), kHeaderBytes);
  std::size_t p = next_dot_line_or_end(b.document, 0, key);
  b.code_missing = b.document[p] == kEndMarker ? 1 : 0;
  if (b.code_missing == 0) b.text_pos = p;
}

void find_choice_line(Browser& b) {
  std::size_t line = dot_line_after(b, kChoiceLetter);
  if (line == kNoDotLine) fatal(b, "cant find .y code", "");
  b.text_pos = line;
}

void find_up_line(Browser& b) {
  std::size_t line = dot_line_after(b, kUpLetter);
  if (line == kNoDotLine) fatal(b, "cant find code", "\n.zzz");
  // The top marker counts only on the first up line the scan meets.
  if (b.document[line + 3] == kUpLetter && b.document[line + 4] == kUpLetter) b.console.exit_program(0);
  b.text_pos = line;
}

void take_code(Browser& b) {
  for (std::size_t i = 2; i < b.search_key.size(); ++i) b.search_key[i] = b.document[b.text_pos + i];
}

void step_down(Browser& b, unsigned char letter) {
  step_back(b, kDownReach);
  find_choice_line(b);
  take_code(b);
  b.search_key[6] = letter;
  b.search_key[2] = kConfigChars[kFillerLetter];
}

void step_up(Browser& b) {
  step_back(b, kUpReach);
  find_up_line(b);
  b.text_pos += 1;
  take_code(b);
}

}  // namespace dotmenu
