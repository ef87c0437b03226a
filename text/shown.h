// How the checker writes the bytes of a document into its reports: codes
// and keys escaped so that every byte can be read, titles as the browser
// shows them, and never a byte that a terminal takes as a control.
#ifndef DOTMENU_TEXT_SHOWN_H_
#define DOTMENU_TEXT_SHOWN_H_

#include <string>
#include <string_view>

namespace dotmenu {

/// `bytes` with every byte outside printable ASCII, and the backslash and
/// the double quote, written as a C escape: \r, \n, \t, \\, \", \xHH.
std::string escaped(std::string_view bytes);

/// `escaped(bytes)` in double quotes.
std::string quoted(std::string_view bytes);

/// `bytes` as the browser shows them on a UTF-8 terminal, each control byte
/// as its glyph; `utf8` says whether the document is shown as UTF-8.
std::string shown(std::string_view bytes, bool utf8);

/// `bytes` with every control (C0, DEL, and C1 also as UTF-8) and every byte
/// that is not part of well-formed UTF-8 written as \xHH; the rest, well-formed
/// UTF-8 included, as it stands. For file names and command-line words.
std::string safe_name(std::string_view bytes);

/// `bytes` as text any UTF-8 reader takes, for codes and titles sent to an
/// editor: in a UTF-8 document (`utf8`) each well-formed sequence as it
/// stands, elsewhere ASCII alone, and every other byte as its code page 437
/// glyph, as the browser shows it (a code is five bytes, which may cut a
/// character). Controls stay as they are, for the sender to escape.
std::string utf8_or_glyphs(std::string_view bytes, bool utf8);

/// `bytes` without the blanks, tabs and carriage returns at either end.
std::string_view trimmed(std::string_view bytes);

}  // namespace dotmenu

#endif  // DOTMENU_TEXT_SHOWN_H_
