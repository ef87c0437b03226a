#include "check/wide_lines.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "browser/document.h"
#include "console/console.h"

namespace dotmenu {

namespace {

// The first text byte of a block's first page stands in this column.
constexpr int kFirstColumn = 1;

// Which lines some block shows: the rest of its header line from column
// 1, and every later line whole (`whole` counts the ranges that open at a
// line, less those that closed before it).
struct ShownLines {
  explicit ShownLines(std::size_t n) : whole(n, 0), title(n, false) {}
  std::vector<int> whole;
  std::vector<bool> title;
};

void mark_shown(const Source& s, const WalkedBlock& b, ShownLines& shown) {
  std::size_t feed = b.feed;
  std::size_t first = feed + kHeaderBytes;
  std::size_t end = std::min(b.shown_end, s.text.size());
  if (first >= end) return;
  std::size_t header = s.line_of_feed(feed);
  std::size_t last = s.lines.number_at(end - 1);
  shown.title[header] = true;
  if (last <= header) return;
  ++shown.whole[header + 1];
  --shown.whole[last + 1];
}

// How wide a line is shown, and the first of its bytes past the screen's
// edge, from the ways it is shown.
struct Width {
  int columns = 0;
  std::size_t first_past = std::string_view::npos;  // from the line's first byte

  // Adds `bytes`, which stand `offset` bytes into the line, written from `column`.
  void take(std::string_view bytes, std::size_t offset, bool utf8, int column) {
    columns = std::max(columns, screen_width(bytes, utf8, column));
    std::size_t past = first_byte_past(bytes, utf8, column, Console::kColumns);
    if (past < bytes.size()) first_past = std::min(first_past, offset + past);
  }
};

std::string_view title_part(const Source& s, std::size_t header) {
  std::string_view line = s.lines.text(header);
  return line.substr(std::min(kDotAndCodeBytes, line.size()));
}

}  // namespace

ReportList check_wide_lines(const Source& source, const Walk& walk) {
  ShownLines shown(source.lines.count() + 2);
  for (const AuthorBlock& b : source.structure.blocks) {
    if (const WalkedBlock* run = source.run_of(b)) mark_shown(source, *run, shown);
  }
  for (std::size_t feed : walk.reached_feeds()) mark_shown(source, *walk.block_at(feed), shown);
  ReportList out;
  int depth = 0;
  const std::size_t count = source.lines.count();
  for (std::size_t n = 1; n <= count; ++n) {
    depth += shown.whole[n];
    Width w;
    if (depth > 0) w.take(source.lines.text(n), 0, source.utf8, 0);
    if (shown.title[n]) w.take(title_part(source, n), kDotAndCodeBytes, source.utf8, kFirstColumn);
    if (w.columns > Console::kColumns) {
      out.add(n, Fault::kWideLine, {std::to_string(w.columns)}, w.first_past + kLineColumn);
    }
  }
  return out;
}

}  // namespace dotmenu
