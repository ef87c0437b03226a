/*
 * Finds the line feeds once, in the constructor, and answers later questions about lines from that
 * list. Positions and list indexes count from 0 but lines from 1, so line `n` ends at `feeds_[n -
 * 1]` and opens after `feeds_[n - 2]`. The two free functions at the end measure screen columns
 * instead, and share one rule for each byte.
 */
#include "check/lines.h"

#include <algorithm>

#include "text/codec.h"

namespace dotmenu {

namespace {

constexpr int kTabStop = 8;

// Bytes that move the cursor without drawing: they take no column.
bool takes_no_column(unsigned char c) { return c == '\r' || c == '\a' || c == '\b'; }

// A byte that continues a UTF-8 character begun by an earlier byte.

// The column after byte `c` is written at `column`.
int column_after(unsigned char c, bool utf8, int column) {
  // A tab always moves on: from column 3 to 8, and from 8 to 16.
  if (c == '\t') return (column / kTabStop + 1) * kTabStop;
  if (takes_no_column(c) || (utf8 && is_utf8_continuation(c))) return column;
  return column + 1;
}

}  // namespace

LineTable::LineTable(std::string_view text) : text_(text) {
  for (std::size_t p = text.find('\n'); p != std::string_view::npos; p = text.find('\n', p + 1)) {
    feeds_.push_back(p);
  }
  // Every pass asks for lines by position again and again: counted once.
  feeds_before_ = FeedCount(feeds_, text.size() + 1);
}

std::size_t LineTable::feeds_before(std::size_t pos) const { return feeds_before_.before(pos); }

std::size_t LineTable::count() const {
  // In "a\nb" a byte follows the last feed, so there are 2 lines; "a\n" has 1 and an empty text
  // has 0.
  bool open_last_line = feeds_.empty() ? !text_.empty() : feeds_.back() + 1 < text_.size();
  return feeds_.size() + (open_last_line ? 1 : 0);
}

std::size_t LineTable::number_at(std::size_t pos) const { return 1 + feeds_before(pos); }

std::size_t LineTable::column_at(std::size_t pos) const { return pos - start(number_at(pos)) + 1; }

std::size_t LineTable::line_after(std::size_t feed) const { return 2 + feeds_before(feed); }

std::size_t LineTable::start(std::size_t number) const { return number <= 1 ? 0 : feeds_[number - 2] + 1; }

std::size_t LineTable::feed_before(std::size_t number) const { return feeds_[number - 2]; }

std::string_view LineTable::text(std::size_t number) const {
  std::size_t first = start(number);
  std::size_t end = number - 1 < feeds_.size() ? feeds_[number - 1] : text_.size();
  // An empty line must not look at the byte before its start. A carriage return that ends the text
  // with no line feed after it stays part of the line.
  if (end > first && text_[end - 1] == '\r' && number - 1 < feeds_.size()) --end;
  return text_.substr(first, end - first);
}

LineEnd LineTable::ending(std::size_t number) const {
  if (number - 1 >= feeds_.size()) return LineEnd::kNone;
  std::size_t feed = feeds_[number - 1];
  return feed > start(number) && text_[feed - 1] == '\r' ? LineEnd::kCrLf : LineEnd::kLf;
}

int screen_width(std::string_view bytes, bool utf8, int column) {
  for (unsigned char c : bytes) column = column_after(c, utf8, column);
  return column;
}

std::size_t first_byte_past(std::string_view bytes, bool utf8, int column, int limit) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    column = column_after(static_cast<unsigned char>(bytes[i]), utf8, column);
    // Reaching the limit is still allowed: from column 79 with limit 80, "ab" gives index 1.
    if (column > limit) return i;
  }
  return bytes.size();
}

}  // namespace dotmenu
