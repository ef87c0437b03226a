// UTF-8 written out by bit patterns, independently of the program's own
// codec, so that tests and fuzz targets can check it against them.
#ifndef DOTMENU_TESTS_SUPPORT_UTF8_H_
#define DOTMENU_TESTS_SUPPORT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dotmenu {

/// Returns the UTF-8 form of `cp` in one to four bytes; a surrogate or a
/// value above U+10FFFF is encoded by the same bit patterns, ill-formed as it is.
std::string utf8_of(char32_t cp);

/// Returns the length of the well-formed UTF-8 sequence that starts `s` and
/// sets `cp` to its code point; 0 when it is none (overlong, a surrogate,
/// above U+10FFFF, a bad or missing continuation byte).
std::size_t utf8_sequence_length(std::string_view s, char32_t& cp);

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_UTF8_H_
