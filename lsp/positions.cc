#include "lsp/positions.h"

#include <algorithm>

#include "text/codec.h"

namespace dotmenu {

namespace {


// The UTF-16 code units of the character whose first byte is `lead`: two
// for a four-byte sequence, none for a continuation byte, else one.
std::size_t utf16_units(unsigned char lead) {
  if (is_utf8_continuation(lead)) return 0;
  return lead >= 0xF0 ? 2 : 1;
}

}  // namespace

TextPositions::TextPositions(std::string_view text, PositionEncoding encoding) : text_(text), encoding_(encoding) {
  starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts_.push_back(i + 1);
  }
}

std::size_t TextPositions::line_end(std::size_t line) const {
  return line + 1 >= starts_.size() ? text_.size() : starts_[line + 1] - 1;
}

Position TextPositions::at(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  // upper_bound finds the first start past the offset, so the line is the one before it. The first
  // start is 0, so the subtraction cannot wrap.
  std::size_t line =
      static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
  std::size_t start = starts_[line];
  // An offset inside a line end, such as on the line feed of a pair, is taken back to the end of
  // the line's text.
  offset = std::min(offset, line_end(line));
  if (encoding_ == PositionEncoding::kUtf8) return {line, offset - start};
  std::size_t units = 0;
  for (std::size_t i = start; i < offset; ++i) units += utf16_units(static_cast<unsigned char>(text_[i]));
  return {line, units};
}

std::optional<std::size_t> TextPositions::byte_in_line(std::size_t line, std::size_t character) const {
  std::size_t start = starts_[line];
  std::size_t end = line_end(line);
  std::size_t i = start;
  if (encoding_ == PositionEncoding::kUtf8) {
    if (character > end - start) return std::nullopt;
    i = start + character;
  } else {
    std::size_t units = 0;
    while (i < end && units < character) {
      units += utf16_units(static_cast<unsigned char>(text_[i]));
      ++i;
      while (i < end && is_utf8_continuation(static_cast<unsigned char>(text_[i]))) ++i;
    }
    if (units < character) return std::nullopt;
  }
  // A position inside a character stands for that character's first byte,
  // so an edit never cuts one in two.
  while (i > start && i < end && is_utf8_continuation(static_cast<unsigned char>(text_[i]))) --i;
  return i;
}

std::optional<std::size_t> TextPositions::offset_of(Position p) const {
  if (p.line >= starts_.size()) return std::nullopt;
  return byte_in_line(p.line, p.character);
}

std::size_t TextPositions::clamped_offset_of(Position p) const {
  if (p.line >= starts_.size()) return text_.size();
  std::optional<std::size_t> at = byte_in_line(p.line, p.character);
  return at ? *at : line_end(p.line);
}

}  // namespace dotmenu
