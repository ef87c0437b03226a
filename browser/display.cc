#include "browser/display.h"

#include <cstring>

#include "browser/document.h"
#include "browser/prompt.h"
#include "browser/scan.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// A page is full at its 24th counted line feed.
constexpr int kPageLines = 23;
// The look-ahead of a full page covers `text_pos` + 0 to + 3.
constexpr std::size_t kLookahead = 4;
// The next page starts at most this many line feeds after the last one.
constexpr int kMaxAdvance = 23;

constexpr unsigned char kLineFeedByte = kConfigChars[kLineFeed];
constexpr unsigned char kMarkerByte = kConfigChars[kMarker];

// True when the line that follows the byte at `p` begins as a choice line does.
bool choice_follows(const Browser& b, std::size_t p) {
  return b.document[p + 1] == kMarkerByte && b.document[p + 2] == kChoiceLetter;
}

// True when a choice line (line feed, ".", "y") opens at `p`.
bool choice_opens_at(const Browser& b, std::size_t p) { return b.document[p] == kLineFeedByte && choice_follows(b, p); }

// True when a choice line opens within the look-ahead, never past the end marker.
bool choice_ahead(const Browser& b) {
  for (std::size_t k = 0; k < kLookahead; ++k) {
    if (b.document[b.text_pos + k] == kEndMarker) return false;
    if (choice_opens_at(b, b.text_pos + k)) return true;
  }
  return false;
}

// Moves `text_pos` on to the next line feed; returns true, with `text_pos`
// on the end marker or on the choice line's line feed, when the block ends first.
bool advance_line(Browser& b) {
  b.text_pos = next_line_feed_or_end(b.document, b.text_pos + 1);
  return b.document[b.text_pos] == kEndMarker || choice_opens_at(b, b.text_pos);
}

// Moves `start` on to the next line feed after it; the page it starts holds
// one, since `text_pos` stands on a later line feed or on the end marker.
std::size_t next_line_start(const Browser& b, std::size_t start) {
  const unsigned char* from = b.document.data() + start + 1;
  const void* line_feed = std::memchr(from, kLineFeedByte, b.document.size() - start - 1);
  return static_cast<std::size_t>(static_cast<const unsigned char*>(line_feed) - b.document.data());
}

// Writes the bytes from `text_pos` up to the last one before the next line
// feed or end marker; none of them is followed by a line feed, so none can
// end the page. Leaves `text_pos` on the last byte not written.
void put_run(Browser& b) {
  const unsigned char* doc = b.document.data();
  std::size_t stop = next_line_feed_or_end(b.document, b.text_pos + 1) - 1;
  b.console.put_bytes(doc + b.text_pos, stop - b.text_pos);
  b.text_pos = stop;
}

// Writes one page from `text_pos`. Returns true when the page filled up and
// `page_forward` moved on to the next page; false when the block ended here.
bool show_page(Browser& b) {
  b.console.clear_screen();
  b.console.set_cursor(1, 1);
  std::size_t page_start = b.text_pos;
  int line_count = 0;
  while (b.document[b.text_pos] != kEndMarker) {
    put_run(b);
    bool page_ends = false;
    if (b.document[b.text_pos + 1] == kLineFeedByte) {
      ++line_count;
      if (line_count > kPageLines) {
        if (page_forward(b, page_start)) return true;
        page_ends = true;
      }
      if (choice_follows(b, b.text_pos + 1)) page_ends = true;
    }
    b.console.put_char(b.document[b.text_pos]);
    ++b.text_pos;
    if (page_ends) return false;
  }
  return false;
}

}  // namespace

void show_block(Browser& b) {
  if (b.document[b.text_pos] == kEndMarker) return;
  while (show_page(b)) {
  }
}

bool page_forward(Browser& b, std::size_t start) {
  if (choice_ahead(b)) return false;
  for (int step = 0; step < kMaxAdvance; ++step) {
    start = next_line_start(b, start);
    if (advance_line(b)) break;
  }
  b.text_pos = start;
  b.console.put_string("\n");
  b.console.put_string(" type return to continue ");
  wait_key(b);
  return true;
}

}  // namespace dotmenu
