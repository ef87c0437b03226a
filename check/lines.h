// The lines of a document as its author's editor counts them: split at each
// line feed and numbered from 1. The checker names every fault by a line.
#ifndef DOTMENU_CHECK_LINES_H_
#define DOTMENU_CHECK_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "browser/walk.h"

namespace dotmenu {

/// What ends a line.
enum class LineEnd { kCrLf, kLf, kNone };

class LineTable {
 public:
  /// Splits `text` at each line feed; `text` must outlive the table.
  explicit LineTable(std::string_view text);

  /// The number of lines; a text that ends with a line feed has no empty line after it.
  std::size_t count() const;
  /// The number of the line that holds the byte at `pos` (1 + the line feeds before it).
  std::size_t number_at(std::size_t pos) const;
  /// The column of the byte at `pos` in its line, counted in bytes from 1.
  std::size_t column_at(std::size_t pos) const;
  /// The number of the line that the line feed at `feed` opens.
  std::size_t line_after(std::size_t feed) const;
  /// The position of the first byte of line `number`.
  std::size_t start(std::size_t number) const;
  /// The position of the line feed that opens line `number`, 2 or more.
  std::size_t feed_before(std::size_t number) const;
  /// The bytes of line `number`, without its carriage return and line feed.
  std::string_view text(std::size_t number) const;
  /// What ends line `number`.
  LineEnd ending(std::size_t number) const;

 private:
  // How many line feeds stand before the byte at `pos`.
  std::size_t feeds_before(std::size_t pos) const;

  std::string_view text_;
  std::vector<std::size_t> feeds_;           // the position of every line feed, in order
  FeedCount feeds_before_;           // how many of `feeds_` stand before each byte
};

/// The screen column after `bytes` are written from column `column`: a tab
/// goes on to the next multiple of 8, carriage return, bell and backspace
/// take no column, in a UTF-8 document a character takes one, else a byte does.
int screen_width(std::string_view bytes, bool utf8, int column);

/// The index of the first byte of `bytes`, written from column `column` as
/// `screen_width` counts, that takes the cursor past column `limit`; the
/// size of `bytes` when none does.
std::size_t first_byte_past(std::string_view bytes, bool utf8, int column, int limit);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_LINES_H_
