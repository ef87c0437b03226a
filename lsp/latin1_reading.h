// A code page 437 document that the editor read as Latin-1 (Neovim and
// Emacs fall back to it for a file that is not UTF-8): each byte above 0x7F
// arrives as the character U+0080 to U+00FF of the same number, so "┌──┐"
// reads "ÚÄÄ¿". Such a text is told by characters that only that reading
// explains.
#ifndef DOTMENU_LSP_LATIN1_READING_H_
#define DOTMENU_LSP_LATIN1_READING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dotmenu {

/// Where a text shows that its file was read as Latin-1.
struct Latin1Tell {
  std::size_t from = 0, to = 0;  ///< the bytes of the characters that tell it
  std::string read;              ///< those characters as the editor shows them (a C1 control as U+XXXX)
  std::string meant;             ///< the code page 437 glyphs of the same bytes
};

/// The first tell of `text` (UTF-8), or nullopt: the text holds no
/// character above U+00FF, as a Latin-1 reading never does, and holds a C1
/// control (code page 437's accented letters), three of one line or shade
/// glyph in a row ("ÄÄÄ" for "───"), or a line glyph beside a corner ("ÚÄ").
std::optional<Latin1Tell> latin1_reading(std::string_view text);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_LATIN1_READING_H_
